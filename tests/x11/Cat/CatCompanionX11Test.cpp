// The cat on a real X server: it stands on the shown panel in a window of its
// own that takes no clicks and is cut to the cat's shape, and it leaves with
// the panel.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Views/Cat/CatCompanionPanel.h"
#include "Views/Cat/CatCompanionWindowManager.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Views/Cat/CatCompanionView.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

using pelutest::waitUntil;

namespace {

struct CatCompanionX11 : ::testing::Test {
    FakeLoginItem loginItem;
    std::unique_ptr<PeluApp> app;

    void SetUp() override {
        LoginItem::setShared(&loginItem);
        SettingsStore::shared().remove(SettingsKeys::panelDockEdge);
        SettingsStore::shared().setValue(SettingsKeys::showCatCompanion, true);
        SettingsStore::shared().setValue(SettingsKeys::catCompanionVariant, CatCompanionVariant(CatCompanionVariant::white));
    }
    void TearDown() override {
        if (app) {
            app->appLifecycle()->applicationWillTerminate();
        }
        app.reset();
        SettingsStore::shared().remove(SettingsKeys::showCatCompanion);
        SettingsStore::shared().remove(SettingsKeys::catCompanionVariant);
        LoginItem::setShared(nullptr);
    }
    MainWindowManager& panel() { return *Services::shared()->mainWindowManager; }
    CatCompanionWindowManager& cat() { return *Services::shared()->catCompanionWindowManager; }
};

TEST_F(CatCompanionX11, StandsOnTheShownPanelAndLeavesWithIt) {
    app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
    app->appLifecycle()->applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([this] { return panel().window() && panel().window()->isVisible(); }));
    ASSERT_TRUE(waitUntil([this] { return cat().window() && cat().window()->isVisible(); }));

    CatCompanionPanel* window = cat().window();
    const QRect main = panel().window()->geometry();
    // 1440 x 900 screen: the panel runs from x 62 to 1378 and starts at y 536.
    // The cat slides in with the panel: its place is read once it is there.
    const QRect standing(main.x() + main.width() - 38 - 32, main.y() - 32, 32, 32);
    EXPECT_TRUE(waitUntil([&] { return window->geometry() == standing; })) << window->geometry().y();
    EXPECT_EQ(window->geometry(), QRect(1308, 504, 32, 32));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(window->isActiveWindow());
    ASSERT_NE(window->contentView(), nullptr);
    EXPECT_EQ(window->contentView()->variant(), CatCompanionVariant(CatCompanionVariant::white));
    EXPECT_GE(cat().actionID(), 2);
    EXPECT_LE(cat().actionID(), 17);
    if (!window->usesTranslucency()) {
        // No compositor here: the window is cut to the cat's opaque pixels.
        const QRegion shape = window->mask();
        EXPECT_FALSE(shape.isEmpty());
        EXPECT_LT(shape.boundingRect().width() * shape.boundingRect().height(), 32 * 32 + 1);
        EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    }

    panel().hide(true, true);
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(window->contentView(), nullptr);  // nothing animates while hidden
    EXPECT_EQ(window->geometry().y(), 900);     // slid off the bottom of the screen

    const int before = cat().actionID();
    panel().show(true);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible() && window->geometry() == QRect(1308, 504, 32, 32); }));
    EXPECT_NE(cat().actionID(), before);
}

}  // namespace
