#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QWindow>

#include <optional>

class QScreen;

// What the program's own windows ask of the X server, over Qt's connection to
// it. Off X11 (Qt's offscreen platform) each call answers nothing and does
// nothing.
namespace DisplayServer {

// True when a compositing manager runs on the display's screen (it owns
// _NET_WM_CM_S<screen>); CompositorWatcher tells when that changes.
bool isCompositing();
// The window that has the keyboard; 0 when unknown.
quint32 inputFocus();
// Hands the keyboard to `window`. A window that is gone by now makes the
// request fail harmlessly; 0 and the pointer root are passed over.
void giveInputFocus(quint32 window);
// Asks compositors that blur what lies behind a window (KWin) to blur these
// rectangles of `window`; others ignore the request.
void setBlurBehindRegion(WId window, const QList<QRect>& rects);
// Sends what is queued to the X server now.
void flush();
// The frame the window manager puts around `window` (_NET_FRAME_EXTENTS), in
// the window's device-independent pixels, rounded up; none until the window
// manager has said.
std::optional<QMargins> frameExtents(const QWindow* window);
// Asks the window manager to say which frame it will give `window`, before
// it maps it (_NET_REQUEST_FRAME_EXTENTS); the answer comes as the property
// frameExtents() reads.
void requestFrameExtents(const QWindow* window);
// Whether `event` (an xcb event) tells that the frame extents of the
// window `window` changed.
bool isFrameExtentsChange(const void* event, WId window);
// The part of a screen the desktop leaves to windows, from the values of
// _NET_WORKAREA (x, y, width and height for each desktop, in device pixels of
// the whole root) and the current desktop, cut to the screen whose
// device-independent frame is `screen` at `ratio` device pixels to one; none
// where the values hold no area for that desktop or the area misses the
// screen. Values are bounded to what the X server can hold before any
// arithmetic, so no value sent by another client can overflow.
std::optional<QRect> workAreaOnScreen(const QList<quint32>& workAreas, quint32 desktop, const QRect& screen,
                                      qreal ratio);
// The part of `screen` our windows may take, in device-independent pixels:
// the current desktop's work area cut to the screen where it is sound, else
// the whole screen. Never empty for a screen that has a size.
QRect usableArea(const QScreen* screen);
// The X display's name as the connection knows it; empty when not on X11.
QString displayName();

}  // namespace DisplayServer
