#pragma once

#include <QRectF>
#include <QRegion>

#include <functional>

class QWidget;

// Windows that are see-through where a compositing manager blends them and
// shaped to their outline where none runs.
namespace CompositedWindow {

// Whether a compositing manager runs on the display's screen now.
bool isCompositing();
// Calls `apply` with whether a compositor runs now, and again from the event
// loop each time one starts or stops, for as long as `window` lives.
void follow(QWidget* window, const std::function<void(bool compositing)>& apply);
// The pixels inside a rounded rectangle, for a window's shape.
QRegion roundedRegion(const QRectF& rect, qreal radius);

}  // namespace CompositedWindow
