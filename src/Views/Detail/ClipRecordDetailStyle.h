#pragma once

#include "Base/ColorScheme.h"

#include <QColor>
#include <QFont>

class QWidget;

// The label colours and system fonts the detail popover draws with.
namespace ClipRecordDetailStyle {
ColorScheme colorScheme(const QWidget* widget);
QColor primary(ColorScheme scheme);
QColor secondary(ColorScheme scheme);
QColor tertiary(ColorScheme scheme);
// The window background of the content area.
QColor contentBackground(ColorScheme scheme);
// The popover's material.
QColor material(ColorScheme scheme);
QColor withOpacity(QColor color, double opacity);
// The system font at a pixel size and weight.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);
}  // namespace ClipRecordDetailStyle
