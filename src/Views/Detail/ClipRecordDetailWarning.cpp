/*
 * Draws a small symbol and one line of text, and measures itself for the layout. setText() drives
 * it: it stores the string, shows or hides the widget, and asks for a new layout and repaint,
 * which both read that string. Measuring and painting share the same constants and font, so they
 * have to change together.
 */
#include "Views/Detail/ClipRecordDetailWarning.h"

#include "Utils/Images/SymbolImages.h"
#include "Views/Detail/ClipRecordDetailStyle.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int kWarningIconSize = 12;
constexpr int kWarningGap = 6;
constexpr int kWarningFontSize = 11;

QColor warningColor(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xC9, 0x34, 0x00);
}
}  // namespace

ClipRecordDetailWarning::ClipRecordDetailWarning(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ClipRecordDetailWarning"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hide();
}

void ClipRecordDetailWarning::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    // The tooltip keeps the whole sentence readable when paintEvent() has to elide it.
    setToolTip(text);
    setVisible(!text.isEmpty());
    updateGeometry();
    update();
}

QSize ClipRecordDetailWarning::sizeHint() const {
    const QFontMetrics metrics(ClipRecordDetailStyle::systemFont(kWarningFontSize, QFont::Medium));
    // A text 80 pixels wide gives 12 + 6 + 80 = 98; the height is the taller of font and symbol,
    // plus 4.
    return QSize(kWarningIconSize + kWarningGap + metrics.horizontalAdvance(text_),
                 std::max(metrics.height(), kWarningIconSize) + 4);
}

void ClipRecordDetailWarning::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = ClipRecordDetailStyle::colorScheme(this);
    const QColor color = warningColor(scheme);
    const int iconTop = (height() - kWarningIconSize) / 2;
    painter.drawImage(QRect(0, iconTop, kWarningIconSize, kWarningIconSize),
                      SymbolImages::image(QStringLiteral("exclamationmark.triangle"), kWarningIconSize, color));
    painter.setFont(ClipRecordDetailStyle::systemFont(kWarningFontSize, QFont::Medium));
    painter.setPen(ClipRecordDetailStyle::primary(scheme));
    const QRect textRect = rect().adjusted(kWarningIconSize + kWarningGap, 0, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text_, Qt::ElideRight, textRect.width()));
}
