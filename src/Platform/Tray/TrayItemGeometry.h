#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QSystemTrayIcon;
class QWidget;

// Where a tray item really sits on the desktop. Under X11 the tray host
// reparents the item's window, so Qt's own answer is relative to the host;
// this asks the X server instead.
namespace TrayItemGeometry {

// The windows in which Qt draws the tray items of this process where a tray
// embeds them (XEmbed), one per item; none where a host draws them itself.
QList<QWidget*> itemWindows();

// Empty while the item is not embedded in a tray, and when the tray host
// draws the item itself (a StatusNotifierItem host): no window of ours shows it.
QRect of(const QSystemTrayIcon* icon);

// Whether the point lies on a tray item of this process.
bool isOnOwnItem(const QPoint& desktopPoint);

// Whether the tray item's place on the desktop can be known at all: false
// when a tray host draws the item itself (StatusNotifierItem over D-Bus) and
// Qt tells no geometry. While an item waits to be embedded this is true.
bool isKnowable(const QSystemTrayIcon* icon);

}  // namespace TrayItemGeometry
