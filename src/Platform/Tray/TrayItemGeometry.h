#pragma once

#include <QRect>

class QSystemTrayIcon;

// Where a tray item really sits on the desktop. Under X11 the tray host
// reparents the item's window, so Qt's own answer is relative to the host;
// this asks the X server instead.
namespace TrayItemGeometry {

// Empty while the item is not embedded in a tray.
QRect of(const QSystemTrayIcon* icon);

}  // namespace TrayItemGeometry
