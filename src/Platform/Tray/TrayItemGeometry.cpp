#include "Platform/Tray/TrayItemGeometry.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace TrayItemGeometry {

QRect of(const QSystemTrayIcon* icon) {
    if (!icon || !icon->isVisible()) {
        return {};
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) {
        return icon->geometry();
    }
    // Qt draws the item in a window of its own class; there is one per tray item.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qstrcmp(window->metaObject()->className(), "QSystemTrayIconSys") != 0 || !window->isVisible() ||
            !window->windowHandle()) {
            continue;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto* parentReply = xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(window->winId())), nullptr);
        const bool embedded = parentReply && parentReply->parent != root;
        free(parentReply);
        if (!embedded) {
            return {};  // not yet taken in by a tray host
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
    return {};
}

}  // namespace TrayItemGeometry
