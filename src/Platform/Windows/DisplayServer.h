#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWindow>

// What the program's own windows ask of the X server, over Qt's connection to
// it. Off X11 (Qt's offscreen platform) each call answers nothing and does
// nothing.
namespace DisplayServer {

// True when a compositing manager runs (it owns _NET_WM_CM_S0).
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
// The X display's name as the connection knows it; empty when not on X11.
QString displayName();

}  // namespace DisplayServer
