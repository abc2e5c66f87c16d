#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// The one way to bring up the "preferences" and "statistics" windows: an open
// window of that identifier comes to the front; only when none exists is it
// opened through the caller's operation. Also places our windows on the
// screen the user works on: none is ever larger than its usable area.
namespace WindowPresenter {

// The window's identifier is its object name.
void showWindow(const QString& id, const std::function<void()>& openWindow);

// The first top-level window, in the application's window order, whose identifier is `id`.
QWidget* findWindow(const QString& id);

// From now on, each time `window` opens it goes to the screen the user works
// on (the one that holds the panel while it is shown, else the one under the
// pointer), centred in that screen's usable area; a window of another window
// is centred on that one. A window opened again that still stands wholly on
// that screen keeps its place. Its whole frame stays inside the area, also
// once the window manager has put its frame around it; a move or size of the
// user's stays as it is. Where the window fits it keeps its size (the one the
// user gave it, fixed or not); where it does not, its minimum (a fixed size
// too) gives way to what the screen has and its content scrolls or shrinks.
// Calling it again for the same window changes nothing.
void fitToScreen(QWidget* window);

// The size of a window that wants `wanted` on a screen with this available
// area, when its decorations take `frame`: the size wanted, cut to what fits.
QSize fittedSize(const QSize& wanted, const QRect& available, const QMargins& frame);

}  // namespace WindowPresenter
