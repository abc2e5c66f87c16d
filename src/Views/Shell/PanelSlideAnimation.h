#pragma once

#include <QEasingCurve>
#include <QPoint>

class QParallelAnimationGroup;
class QObject;
class QWidget;

// The panel content's slide with its fade: one animation group, not started,
// that moves `content` from `from` to `to` while its opacity runs from
// `fromOpacity` to `toOpacity` through an opacity effect set on it.
namespace PanelSlideAnimation {

QParallelAnimationGroup* make(QWidget* content, QPoint from, QPoint to, double fromOpacity, double toOpacity,
                              int durationMs, const QEasingCurve& curve, QObject* parent);

}  // namespace PanelSlideAnimation
