#pragma once

#include <QString>

class QLabel;
class QWidget;

// The small secondary-coloured caption the developer windows use for labels
// and status lines; fixed to `width` when it is given.
QLabel* debugCaption(const QString& text, QWidget* parent, int width = 0);
