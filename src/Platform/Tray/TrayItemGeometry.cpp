#include "Platform/Tray/TrayItemGeometry.h"

#include "Platform/Tray/StatusNotifierHost.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace TrayItemGeometry {

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The item window's place on the desktop; empty while no tray host has taken it in.
QRect placeOf(xcb_connection_t* c, QWidget* window) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* parentReply = xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(window->winId())), nullptr);
    const bool embedded = parentReply && parentReply->parent != root;
    free(parentReply);
    if (!embedded) {
        return {};
    }
    auto* reply = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, xcb_window_t(window->winId()), root, 0, 0), nullptr);
    if (!reply) {
        return {};
    }
    const qreal ratio = window->devicePixelRatio();
    const QRect rect(QPoint(int(reply->dst_x / ratio), int(reply->dst_y / ratio)), window->size());
    free(reply);
    return rect;
}

}  // namespace

// Qt draws an item in a window of its own class, one per tray item, when it
// embeds the item in an X11 tray (XEmbed).
QList<QWidget*> itemWindows() {
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qstrcmp(window->metaObject()->className(), "QSystemTrayIconSys") == 0 && window->isVisible() &&
            window->windowHandle()) {
            windows.append(window);
        }
    }
    return windows;
}

QRect of(const QSystemTrayIcon* icon) {
    if (!icon || !icon->isVisible()) {
        return {};
    }
    xcb_connection_t* c = connection();
    if (!c) {
        return icon->geometry();
    }
    const QList<QWidget*> windows = itemWindows();
    return windows.isEmpty() ? QRect() : placeOf(c, windows.first());
}

bool isOnOwnItem(const QPoint& desktopPoint) {
    xcb_connection_t* c = connection();
    if (!c) {
        return false;
    }
    for (QWidget* window : itemWindows()) {
        if (placeOf(c, window).contains(desktopPoint)) {
            return true;
        }
    }
    return false;
}

bool isKnowable(const QSystemTrayIcon* icon) {
    if (!icon || !icon->isVisible() || !connection()) {
        return true;
    }
    // Qt embeds the item in a window of its own only when it does not hand
    // it to a StatusNotifierItem host; with such a host nobody tells us where
    // it is. (Qt's own answer to whether a tray is there asks the bus anew,
    // and waits for it, each time.)
    return !itemWindows().isEmpty() || !StatusNotifierHost::isPresent();
}

}  // namespace TrayItemGeometry
