#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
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
// manager has said, and none where what the property holds is not sound
// (see frameExtentsFrom).
std::optional<QMargins> frameExtents(const QWindow* window);
// The frame that the values of _NET_FRAME_EXTENTS (left, right, top and
// bottom, in device pixels) give a window on a screen of `screen`
// device-independent pixels at `ratio` device pixels to one. Any X client may
// write that property: values that leave no room for a window on that screen
// give none, as do fewer than four values.
std::optional<QMargins> frameExtentsFrom(const QList<quint32>& values, const QSize& screen, qreal ratio);
// Whether a window framed by `frame` still has room on a screen of `screen`:
// no side negative, and the frame smaller than the screen each way.
bool isSoundFrame(const QMargins& frame, const QSize& screen);
// The frame the window manager has put around `window` as the X server has
// it: the room between the window and its ancestor just below the root, in
// device-independent pixels, rounded up; none while the window is not in a
// frame, and none where that room is not sound. For window managers that
// keep no _NET_FRAME_EXTENTS (twm), or that another client's values hide.
std::optional<QMargins> frameAround(const QWindow* window);
// Asks the window manager to say which frame it will give `window`, before
// it maps it (_NET_REQUEST_FRAME_EXTENTS); the answer comes as the property
// frameExtents() reads.
void requestFrameExtents(const QWindow* window);
// Whether a window manager runs that says it supports the EWMH hint `name`
// (in _NET_SUPPORTED). A list left on the root by one that has ended counts
// for nothing: the one running shows itself through _NET_SUPPORTING_WM_CHECK.
bool windowManagerSupports(const QByteArray& name);
// Whether `event` (an xcb event) tells that the frame extents of the
// window `window` changed.
bool isFrameExtentsChange(const void* event, WId window);
// The part of a screen the desktop leaves to windows, from the values of
// _NET_WORKAREA (x, y, width and height for each desktop, in device pixels of
// the whole root) and the current desktop, cut to the screen whose
// device-independent frame is `screen` at `ratio` device pixels to one; none
// where the values hold no area for that desktop or the area is not sound on
// that screen (see isSoundArea). Values are bounded to what the X server can
// hold before any arithmetic, so no value sent by another client can overflow.
std::optional<QRect> workAreaOnScreen(const QList<quint32>& workAreas, quint32 desktop, const QRect& screen,
                                      qreal ratio);
// The part of a screen that the docks leave to windows, for a desktop that
// publishes no work area: each entry holds the values of one mapped window's
// _NET_WM_STRUT_PARTIAL (12 values) or _NET_WM_STRUT (4 values), in device
// pixels from the edges of the whole root of `root` device pixels. A range
// from 0 to 0 along an edge counts as the whole edge. A strut that would
// leave the screen no sound area on its own is passed over; none where what
// the others leave is not sound. Bounded like workAreaOnScreen.
std::optional<QRect> strutAreaOnScreen(const QList<QList<quint32>>& struts, const QSize& root, const QRect& screen,
                                       qreal ratio);
// Whether `area` is a usable part of `screen` (both device-independent): it
// lies on it and takes at least half its width and half its height. Less
// leaves no room for the panel or a window, and no dock takes that much.
bool isSoundArea(const QRect& area, const QRect& screen);
// The part of `screen` our windows may take, in device-independent pixels:
// the current desktop's work area cut to the screen where it is sound; where
// the desktop publishes none, what the mapped docks' struts leave; else the
// whole screen. Never empty for a screen that has a size. What it is made of
// is kept between calls (WorkAreaWatcher): a call costs one round trip while
// nothing changed.
QRect usableArea(const QScreen* screen);
// The X display's name as the connection knows it; empty when not on X11.
QString displayName();

}  // namespace DisplayServer
