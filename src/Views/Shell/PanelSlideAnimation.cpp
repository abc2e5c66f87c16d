/*
 * Builds the slide and the fade with the same duration and curve, so that both end together once
 * the caller starts the returned group.
 */
#include "Views/Shell/PanelSlideAnimation.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

namespace PanelSlideAnimation {

QParallelAnimationGroup* make(QWidget* content, QPoint from, QPoint to, double fromOpacity, double toOpacity,
                              int durationMs, const QEasingCurve& curve, QObject* parent) {
    auto* effect = new QGraphicsOpacityEffect(content);
    effect->setOpacity(1.0);
    // The widget owns the effect and deletes one set on it earlier, so a second call for the same
    // content takes the target away from the earlier group's fade.
    content->setGraphicsEffect(effect);
    auto* group = new QParallelAnimationGroup(parent);
    auto* position = new QPropertyAnimation(content, "pos", group);
    position->setStartValue(from);
    position->setEndValue(to);
    position->setDuration(durationMs);
    position->setEasingCurve(curve);
    auto* opacity = new QPropertyAnimation(effect, "opacity", group);
    opacity->setStartValue(fromOpacity);
    opacity->setEndValue(toOpacity);
    opacity->setDuration(durationMs);
    opacity->setEasingCurve(curve);
    return group;
}

}  // namespace PanelSlideAnimation
