// Where a StatusNotifierItem host draws the tray item, the host shows the
// menu the item exports. Its entries are built anew each time the host opens
// it, and the right click's press, which counted as a click outside the
// panel, does not take the panel away.
#include "PeluAppFixture.h"
#include "Views/Shell/TrayService.h"
#include "Views/Shell/WindowPresenter.h"
#include "Storage/Clips/ModelContainer.h"
#include "Utils/Localization/L10n.h"
#include "support/TestEnvironment.h"
#include "support/TrayMenuTitles.h"

#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>

using pelutest::waitUntil;

namespace {

struct TrayMenuExport : PeluAppFixture {
    void TearDown() override {
        PeluAppFixture::TearDown();
        L10n::shared().setLanguage(QStringLiteral("system"));
    }
    // Launches with the tray item drawn by a StatusNotifierItem host, or
    // embedded in a tray.
    void launch(bool statusNotifierHost) {
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        tray().statusNotifierHostPresent = [statusNotifierHost] { return statusNotifierHost; };
        app->appLifecycle()->applicationDidFinishLaunching();
    }
    TrayService& tray() { return *Services::shared()->trayService; }

    static QStringList titles(const QMenu& menu) {
        QStringList titles;
        for (const QAction* action : menu.actions()) {
            titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return titles;
    }
};

TEST_F(TrayMenuExport, OnlyAHostThatDrawsTheItemGetsAMenu) {
    launch(false);
    ASSERT_NE(tray().trayItem(), nullptr);
    // An embedding tray hands us the right click; we show the menu ourselves.
    EXPECT_EQ(tray().exportedMenu(), nullptr);
    EXPECT_EQ(tray().trayItem()->contextMenu(), nullptr);
    tray().uninstall();

    tray().statusNotifierHostPresent = [] { return true; };
    tray().install();
    ASSERT_NE(tray().exportedMenu(), nullptr);
    EXPECT_EQ(tray().trayItem()->contextMenu(), tray().exportedMenu());
    EXPECT_EQ(titles(*tray().exportedMenu()).size(), 12);
}

TEST_F(TrayMenuExport, EachOpeningShowsTheEntriesOfThatMoment) {
    launch(true);
    QMenu* menu = tray().exportedMenu();
    ASSERT_NE(menu, nullptr);
    const QStringList english = pelutest::englishTrayMenuTitles();
    EXPECT_EQ(titles(*menu), english);

    // An opening that finds nothing changed leaves the entries the host holds in place.
    const QPointer<QAction> first = menu->actions().first();
    Q_EMIT menu->aboutToShow();
    Q_EMIT menu->aboutToHide();
    EXPECT_EQ(menu->actions().first(), first.data());

    // The language changes between two openings: the next one shows it (a
    // host may tell of one opening twice).
    L10n::shared().setLanguage(QStringLiteral("de"));
    Q_EMIT menu->aboutToShow();
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(tray().exportedMenu(), menu);
    const QStringList german = titles(*menu);
    ASSERT_EQ(german.size(), english.size());
    EXPECT_EQ(german.first(), QStringLiteral("Pelu öffnen"));
    EXPECT_EQ(german.last(), QStringLiteral("Pelu beenden"));
    EXPECT_TRUE(log.contains(QStringLiteral("📜 右键打开菜单")));

    // Its entries act: "Open Pelu" shows the hidden panel.
    Q_EMIT menu->aboutToHide();
    manager().hide(false, true);
    ASSERT_FALSE(manager().isMainWindowVisible());
    menu->actions().first()->trigger();
    EXPECT_TRUE(manager().isMainWindowVisible());
    EXPECT_EQ(log.count(QStringLiteral("🪟 从菜单栏菜单打开主面板")), 1);
}

TEST_F(TrayMenuExport, AnOpeningBringsBackThePanelItsPressStartedToHide) {
    launch(true);
    QMenu* menu = tray().exportedMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([this] { return manager().isMainWindowVisible() && !manager().isAnimating(); }));

    // The press on the host's item reaches us first, as a click outside the
    // panel; the host opens the menu during the slide-out.
    manager().hide(true, true);
    ASSERT_TRUE(manager().isSlidingOut());
    Q_EMIT menu->aboutToShow();
    ASSERT_TRUE(waitUntil([this] { return !manager().isAnimating(); }));
    EXPECT_TRUE(manager().isMainWindowVisible());
    EXPECT_TRUE(manager().window()->isVisible());
    Q_EMIT menu->aboutToHide();

    // A right click never shows a hidden panel.
    manager().hide(false, true);
    Q_EMIT menu->aboutToShow();
    Q_EMIT menu->aboutToHide();
    EXPECT_FALSE(manager().isMainWindowVisible());
}

// The host's menu may lie over the panel, so choosing from it is no click
// outside the panel; a window the choice brings up would open under the
// panel, which stays above every window. The panel slides out first.
TEST_F(TrayMenuExport, AWindowChosenFromTheMenuOverThePanelIsNotLeftUnderIt) {
    launch(true);
    QMenu* menu = tray().exportedMenu();
    ASSERT_NE(menu, nullptr);
    const struct {
        QString entry;
        QString window;
    } cases[] = {
        {QStringLiteral("Preferences"), QStringLiteral("preferences")},
        {QStringLiteral("Usage Statistics"), QStringLiteral("statistics")},
        {QStringLiteral("About Pelu"), QStringLiteral("preferences")},
    };
    // Opens the host's menu and chooses the entry with this title.
    const auto choose = [&](const QString& title) {
        Q_EMIT menu->aboutToShow();
        bool found = false;
        for (QAction* action : menu->actions()) {
            if (action->text() == title) {
                action->trigger();
                found = true;
                break;
            }
        }
        Q_EMIT menu->aboutToHide();
        return found;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        manager().show(false);
        ASSERT_TRUE(manager().window()->isVisible());
        ASSERT_TRUE(choose(c.entry));
        ASSERT_TRUE(waitUntil([&] {
            QWidget* window = WindowPresenter::findWindow(c.window);
            return window && window->isVisible() && !manager().window()->isVisible();
        }));
        EXPECT_FALSE(manager().isMainWindowVisible());
        // With the panel hidden, a choice leaves it so and still brings up the window.
        WindowPresenter::findWindow(c.window)->close();
        ASSERT_TRUE(choose(c.entry));
        ASSERT_TRUE(waitUntil([&] {
            QWidget* window = WindowPresenter::findWindow(c.window);
            return window && window->isVisible();
        }));
        EXPECT_FALSE(manager().isMainWindowVisible());
        WindowPresenter::findWindow(c.window)->close();
    }
}

}  // namespace
