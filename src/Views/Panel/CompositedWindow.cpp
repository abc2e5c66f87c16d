/*
 * Answers whether the screen is composited from one shared watcher, and turns a rounded rectangle
 * into a whole-pixel region for shaping windows.
 */
#include "Views/Panel/CompositedWindow.h"

#include "Platform/Windows/CompositorWatcher.h"

#include <QPainterPath>
#include <QPolygon>
#include <QWidget>

namespace CompositedWindow {

bool isCompositing() { return CompositorWatcher::shared().isCompositing(); }

void follow(QWidget* window, const std::function<void(bool)>& apply) {
    CompositorWatcher& watcher = CompositorWatcher::shared();
    apply(watcher.isCompositing());
    // With `window` as the context object, Qt drops the connection when it is destroyed, so
    // `apply` may capture it.
    QObject::connect(&watcher, &CompositorWatcher::compositingChanged, window, apply);
}

QRegion roundedRegion(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace CompositedWindow
