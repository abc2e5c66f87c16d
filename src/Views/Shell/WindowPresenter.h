#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// The one way to bring up the "preferences" and "statistics" windows: an open
// window of that identifier comes to the front; only when none exists is it
// opened through the caller's operation. Also keeps our windows on their
// screen: none is ever larger than the screen's available area.
namespace WindowPresenter {

// The window's identifier is its object name.
void showWindow(const QString& id, const std::function<void()>& openWindow);

// The first top-level window, in the application's window order, whose identifier is `id`.
QWidget* findWindow(const QString& id);

// From now on, each time `window` shows (and once the window manager has put
// its frame around it) it is cut to the available area of its screen, its
// frame included, and moved inside that area. Where the window fits it keeps
// its size, fixed or not; where it does not, its minimum (a fixed size too)
// gives way to what the screen has and its content scrolls or shrinks. Calling
// it again for the same window changes nothing.
void fitToScreen(QWidget* window);

// The size of a window that wants `wanted` on a screen with this available
// area, when its decorations take `frame`: the size wanted, cut to what fits.
QSize fittedSize(const QSize& wanted, const QRect& available, const QMargins& frame);

}  // namespace WindowPresenter
