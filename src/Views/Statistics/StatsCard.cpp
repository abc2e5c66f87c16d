/*
 * Lays out a title above one content widget and paints the rounded card behind them. The full
 * title is kept apart from the label's text, because each resize shortens the label again from the
 * full title.
 */
#include "Views/Statistics/StatsCard.h"

#include "Views/Statistics/UsageStatisticsColors.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

StatsCard::StatsCard(const QString& title, QWidget* content, ColorScheme scheme, QWidget* parent)
    : QWidget(parent), fullTitle_(title), scheme_(scheme), content_(content) {
    setObjectName(QStringLiteral("StatsCard"));
    auto* layout = new QVBoxLayout(this);
    // innerWidth() subtracts 32, the left and right margins set here, so the two must change
    // together.
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    title_ = new QLabel(title, this);
    QFont font = title_->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    title_->setFont(font);
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, UsageStatisticsColors::primaryText(scheme));
    title_->setPalette(palette);
    layout->addWidget(title_);
    if (content_) {
        // The card becomes the content's parent and so deletes it with itself; callers may pass a
        // widget without a parent.
        content_->setParent(this);
        layout->addWidget(content_, 1);
    } else {
        // Without content the stretch keeps the title at the top.
        layout->addStretch(1);
    }
}

QString StatsCard::title() const { return fullTitle_; }

void StatsCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A title longer than a narrow card ends in an ellipsis instead of being cut.
    title_->setText(title_->fontMetrics().elidedText(fullTitle_, Qt::ElideRight, std::max(0, innerWidth())));
    // The tooltip gives the full title only while the label shows a shortened one.
    title_->setToolTip(title_->text() == fullTitle_ ? QString() : fullTitle_);
}

void StatsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset of half a unit centres the border line of width 1 inside the widget, so its outer
    // half is not clipped at the edges.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    painter.fillPath(shape, UsageStatisticsColors::cardBackground(scheme_));
    QColor border = UsageStatisticsColors::primaryText(scheme_);
    border.setAlphaF(scheme_ == ColorScheme::dark ? 0.14f : 0.08f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}
