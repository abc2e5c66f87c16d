/*
 * Builds each curve as one cubic Bezier segment from (0, 0) to (1, 1), so progress starts at 0 and
 * ends at 1.
 */
#include "Views/Shell/PanelEasingCurves.h"

#include <QPointF>

namespace {
QEasingCurve cubicBezier(QPointF c1, QPointF c2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}
}  // namespace

namespace PanelEasingCurves {

QEasingCurve easeOut() { return cubicBezier(QPointF(0, 0), QPointF(0.58, 1)); }
QEasingCurve easeIn() { return cubicBezier(QPointF(0.42, 0), QPointF(1, 1)); }

}  // namespace PanelEasingCurves
