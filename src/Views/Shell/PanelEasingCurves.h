#pragma once

#include <QEasingCurve>

// The timing curves of the panels' slides and fades.
namespace PanelEasingCurves {

// Starts fast and slows down into place (things appearing).
QEasingCurve easeOut();
// Starts slowly and speeds away (things leaving).
QEasingCurve easeIn();

}  // namespace PanelEasingCurves
