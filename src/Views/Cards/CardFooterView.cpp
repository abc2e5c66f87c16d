/*
 * Holds the content of a card's footer and paints it at fixed offsets inside a given frame.
 * configureStaticContent() comes first, since it decides whether the footer is hidden;
 * updateRelativeDate() and paint() do nothing while it is.
 */
#include "Views/Cards/CardFooterView.h"

#include "Utils/Images/AppIconProvider.h"
#include "Utils/Text/DateUtils.h"
#include "Views/Cards/CardImageDrawingView.h"
#include "Views/Cards/CardPalette.h"

#include <QFontMetricsF>
#include <QPainter>

// Without a snapshot only the hidden flag changes, and the earlier texts and icon stay in place.
// The relative date is not touched in either case.
void CardFooterView::configureStaticContent(const std::optional<CardBottomSnapshot>& bottom) {
    if (!bottom) {
        m_hidden = true;
        return;
    }
    m_hidden = false;
    const QImage icon =
        bottom->sourceAppId ? AppIconProvider::icon(*bottom->sourceAppId) : QImage();
    // A missing application id and a lookup that yields no image both end here as a null icon and
    // get the generic one.
    m_showsFallbackIcon = icon.isNull();
    m_icon = m_showsFallbackIcon ? AppIconProvider::genericIcon() : icon;
    if (m_title != bottom->title) {
        m_title = bottom->title;
    }
    m_extraInfo = bottom->extraInfo.value_or(QString());
    // Hidden depends on the value being absent, not on its text: an empty string that is present
    // counts as shown.
    m_extraInfoHidden = !bottom->extraInfo.has_value();
}

void CardFooterView::updateRelativeDate(const std::optional<QDateTime>& date) {
    if (m_hidden || !date) {
        return;
    }
    const QString text = DateUtils::relativeDescription(*date);
    if (text != m_relativeDate) {
        m_relativeDate = text;
    }
}

void CardFooterView::paint(QPainter& painter, const QRectF& frame, ColorScheme scheme) const {
    if (m_hidden) {
        return;
    }
    const CardPalette palette = CardPalette::forScheme(scheme);
    // 7 above, 36 of icon and 7 below make up the footer's 50 points. The texts start at 47, which
    // is 4 past the icon's right edge at 43.
    const QRectF iconRect(frame.x() + 7, frame.y() + 7, 36, 36);
    CardImageDrawingView(m_icon, CardImageDrawingView::Mode::aspectFit, iconRect).paint(painter);
    auto drawLine = [&](const QString& text, const QRectF& rect, const QFont& font, const QColor& color,
                        Qt::Alignment alignment) {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(rect, alignment | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
    };
    painter.save();
    drawLine(m_title, QRectF(frame.x() + 47, frame.y() + 8, 191, 18), CardPalette::font(14, QFont::Medium),
             palette.label, Qt::AlignLeft);
    // The date and the extra information share this rectangle, aligned to its opposite ends.
    const QRectF infoLine(frame.x() + 47, frame.y() + 29, 191, 12);
    drawLine(m_relativeDate, infoLine, CardPalette::font(10, QFont::Medium), palette.secondaryLabel, Qt::AlignLeft);
    if (!m_extraInfoHidden) {
        drawLine(m_extraInfo, infoLine, CardPalette::font(10, QFont::Medium), palette.secondaryLabel, Qt::AlignRight);
    }
    painter.restore();
}
