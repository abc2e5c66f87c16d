// A global shortcut another program holds: the user is told in a tray
// notification that names it, and the grab is tried again when the panel is
// next shown from the tray.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Tray/TrayItemGeometry.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/TrayService.h"
#include "Views/Shell/Services.h"
#include "Storage/Clips/ModelContainer.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "x11/Shell/PeluProcess.h"
#include "x11/Shell/TrayItemPointer.h"

#include <QApplication>
#include <QLabel>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

using pelutest::waitUntil;

namespace {

// Another X client that holds Super+Shift+V until it lets go.
class OtherKeyHolder {
public:
    bool grab() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) {
            return false;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_v);
        code_ = codes ? codes[0] : 0;
        free(codes);
        xcb_key_symbols_free(symbols);
        xcb_generic_error_t* error = xcb_request_check(
            connection_, xcb_grab_key_checked(connection_, 1, root_, kModifiers, code_, XCB_GRAB_MODE_ASYNC,
                                              XCB_GRAB_MODE_ASYNC));
        free(error);
        return code_ != 0 && error == nullptr;
    }
    void release() {
        if (connection_) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
        }
    }
    ~OtherKeyHolder() { release(); }

private:
    static constexpr uint16_t kModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_keycode_t code_ = 0;
};

// The texts of the tray notification on screen (Qt draws it as a balloon
// beside the item when no notification service runs).
QStringList notificationTexts() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && QByteArray(widget->metaObject()->className()) == "QBalloonTip") {
            QStringList texts;
            for (const QLabel* label : widget->findChildren<QLabel*>()) {
                texts.append(label->text());
            }
            return texts;
        }
    }
    return {};
}

TEST(ShortcutTakenX11, TheTrayTellsTheUserAndShowingThePanelFromTheTrayTriesAgain) {
    pelutest::BackgroundProgram tray;
    ASSERT_TRUE(tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"),
                                                      QStringLiteral("--align"), QStringLiteral("right"),
                                                      QStringLiteral("--widthtype"), QStringLiteral("request")}));
    ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, std::chrono::seconds(60)));
    OtherKeyHolder other;
    ASSERT_TRUE(other.grab());

    FakeLoginItem loginItem;
    loginItem.fromLoginItem = true;  // start hidden, as at login
    LoginItem::setShared(&loginItem);
    auto app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
    app->appLifecycle()->applicationDidFinishLaunching();
    MainWindowManager& manager = *Services::shared()->mainWindowManager;
    TrayService& menuBar = *Services::shared()->trayService;

    QStringList texts;
    ASSERT_TRUE(waitUntil([&] { return !(texts = notificationTexts()).isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(texts.contains(QStringLiteral("Shortcut Unavailable"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Super+Shift+V is taken by another program")))
        << texts.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(ShortcutRegistry::shared().unavailableShortcuts().size(), 1);

    // The other program lets go; the user dismisses the notice and, once the
    // launch hint beside the item has gone (its margin takes clicks), opens
    // Pelu from the tray.
    other.release();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && QByteArray(widget->metaObject()->className()) == "QBalloonTip") {
            widget->close();
        }
    }
    ASSERT_TRUE(waitUntil([] { return notificationTexts().isEmpty(); }));
    // The hint shows only once the tray has taken the item in, which may be
    // after the notice: none yet is not the same as gone.
    ASSERT_TRUE(waitUntil([&] { return menuBar.hasShownLaunchPopover() && menuBar.startupPopoverWindow() == nullptr; },
                          std::chrono::seconds(60)));
    // Windows that were over the item (the notice, the hint) may still be
    // leaving the screen: click once the pointer is over the item itself.
    ASSERT_TRUE(shelltest::pointAtTrayItem(menuBar.trayItem()))
        << "the pointer is over window " << shelltest::windowUnderPointer() << ", not the tray item";
    ASSERT_TRUE(shelltest::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    // Building the panel on its first show is slow on a loaded machine.
    ASSERT_TRUE(waitUntil([&] { return manager.isMainWindowVisible(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(ShortcutRegistry::shared().unavailableShortcuts().isEmpty());

    // The shortcut works now.
    ASSERT_TRUE(shelltest::pressKeys(QStringLiteral("super+shift+v")));
    EXPECT_TRUE(waitUntil([&] { return !manager.isMainWindowVisible(); }, std::chrono::seconds(60)));

    app->appLifecycle()->applicationWillTerminate();
    app.reset();
    LoginItem::setShared(nullptr);
}

}  // namespace
