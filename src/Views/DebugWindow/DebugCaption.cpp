#include "Views/DebugWindow/DebugCaption.h"

#include <QLabel>

QLabel* debugCaption(const QString& text, QWidget* parent, int width) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    QPalette palette = label->palette();
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(0.6);
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    if (width > 0) {
        label->setFixedWidth(width);
    }
    return label;
}
