/*
 * Paints one sidebar entry by hand and turns a left press into clicked() with the row's tab. The
 * press does not select the row: the highlight changes only when the owner answers with
 * setSelected(). Colour, symbol and title are looked up from the tab while painting, so a plain
 * update() is enough to pick up a new language.
 */
#include "Views/Preferences/PreferencesSidebarRow.h"

#include "Utils/Localization/L10n.h"
#include "Utils/Images/SymbolImages.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

PreferencesSidebarRow::PreferencesSidebarRow(PreferenceTab tab, QWidget* parent) : QWidget(parent), tab_(tab) {
    setObjectName(QStringLiteral("PreferencesSidebarRow_") + rawValue(tab));
    setCursor(Qt::PointingHandCursor);
    // Only the height is fixed, at 32; the width is left to the sidebar's layout.
    setFixedHeight(sizeHint().height());
    connect(&L10n::shared(), &L10n::languageChanged, this, qOverload<>(&QWidget::update));
}

QString PreferencesSidebarRow::title() const { return preferenceTabTitle(tab_, L10n::shared()); }

QSize PreferencesSidebarRow::sizeHint() const { return QSize(184, 32); }

void PreferencesSidebarRow::setSelected(bool selected) {
    if (selected_ != selected) {
        selected_ = selected;
        update();
    }
}

void PreferencesSidebarRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Q_EMIT clicked(tab_);
    }
}

void PreferencesSidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (selected_) {
        QPainterPath highlight;
        highlight.addRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 6, 6);
        // A tenth of the text colour darkens a light palette and lightens a dark one, so one rule
        // serves both.
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.10f);
        painter.fillPath(highlight, fill);
    }
    // The tile: a 24-point rounded square with the colour's gradient and the white symbol.
    const QRectF tile(8, (height() - 24) / 2.0, 24, 24);
    const QColor colour = preferenceTabColor(tab_);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, colour.lighter(118));
    gradient.setColorAt(1, colour);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 6, 6);
    painter.fillPath(tileShape, gradient);
    const QImage symbol = SymbolImages::image(preferenceTabSymbol(tab_), 14, Qt::white);
    painter.drawImage(QRectF(tile.center().x() - 7, tile.center().y() - 7, 14, 14), symbol);

    QFont font = this->font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    // The text starts 10 pixels after the tile: 8 + 24 + 10 = 42. In a row 184 wide that leaves
    // 184 - 42 - 6 = 136 pixels, and a longer title is elided.
    const QRect text = rect().adjusted(int(tile.right()) + 8 + 2, 0, -6, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(title(), Qt::ElideRight, text.width()));
}
