/*
 * Paints a symbol and a one-line caption as one block, centred in whatever size the widget has.
 * Colour and font are worked out at each paint, so a changed colour scheme shows at the next
 * repaint.
 */
#include "Views/Detail/ClipRecordDetailPlaceholder.h"

#include "Utils/Images/SymbolImages.h"
#include "Views/Detail/ClipRecordDetailStyle.h"

#include <QPainter>

ClipRecordDetailPlaceholder::ClipRecordDetailPlaceholder(const QString& systemImage, const QString& title,
                                                         QWidget* parent)
    : QWidget(parent), systemImage_(systemImage), title_(title) {
    setObjectName(QStringLiteral("ClipRecordDetailPlaceholder"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void ClipRecordDetailPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = ClipRecordDetailStyle::secondary(ClipRecordDetailStyle::colorScheme(this));
    const QFont caption = ClipRecordDetailStyle::systemFont(12);
    const int symbolSize = 30;
    const int textHeight = QFontMetrics(caption).height();
    const int total = symbolSize + 8 + textHeight;
    // With a text height of 15 the block is 30 + 8 + 15 = 53 high and starts at 208 in a widget
    // 470 high. In a widget lower than the block, top is negative and both ends are cut.
    const int top = (height() - total) / 2;
    const QImage symbol = SymbolImages::image(systemImage_, symbolSize, color);
    painter.drawImage(QRectF((width() - symbolSize) / 2.0, top, symbolSize, symbolSize), symbol);
    painter.setFont(caption);
    painter.setPen(color);
    painter.drawText(QRect(0, top + symbolSize + 8, width(), textHeight), Qt::AlignHCenter | Qt::AlignTop, title_);
}
