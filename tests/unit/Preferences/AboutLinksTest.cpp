// The About pane's address buttons: where no application on the desktop opens
// the address, a tray notice names it instead of nothing happening.
#include "Platform/Workspace/InMemoryWorkspace.h"
#include "Services/App/TrayNotices.h"
#include "Base/Constants.h"
#include "Utils/Localization/L10n.h"
#include "Views/Preferences/PreferencesAboutView.h"
#include "support/Reads.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each button is clicked twice against an in-memory workspace. With opening allowed, the address
// must be recorded and no notice sent; with opening refused, the notice must carry a fixed title
// and a text naming that same address.
TEST(PreferencesAboutLinks, AnAddressNothingOpensIsToldInTheTray) {
    L10n::shared().setLanguage(QStringLiteral("en"));
    InMemoryWorkspace workspace;
    Workspace::setShared(&workspace);
    TrayNotices::shared().takeUnshown();
    PreferencesAboutView pane;
    const struct {
        const char* button;
        QUrl address;
    } cases[] = {
        {"general.visit_website", Constants::websiteURL()},
        {"general.send_feedback", Constants::supportEmailURL()},
        {"general.privacy_policy", Constants::privacyPolicyURL()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = pane.findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        // A new spy for each button starts with a count of zero, so first() below is this button's
        // notice and not one from the round before.
        QSignalSpy notices(&TrayNotices::shared(), &TrayNotices::notice);

        workspace.setOpensUrls(true);
        button->click();
        QCoreApplication::processEvents();  // a notice would be on its way by now
        EXPECT_EQ(pelutest::lastOrFail(workspace.openedUrls(), QStringLiteral("opened addresses")), c.address);
        EXPECT_EQ(notices.count(), 0);

        workspace.setOpensUrls(false);
        button->click();
        // wait() counts only signals that arrive while it runs, so this relies on the notice being
        // delivered through the event loop and not during click().
        ASSERT_TRUE(notices.wait(5000));
        EXPECT_EQ(notices.first().at(0).toString(), QStringLiteral("Could not open the link"));
        EXPECT_EQ(notices.first().at(1).toString(),
                  QStringLiteral("No application on this desktop opens %1.").arg(c.address.toDisplayString()));
    }
    TrayNotices::shared().takeUnshown();
    // The shared pointer refers to a local of this test, so it is reset before that local goes
    // away.
    Workspace::setShared(nullptr);
    L10n::shared().setLanguage(QStringLiteral("system"));
}

}  // namespace
