/*
 * Stacks a header, a rounded panel and a footer, and paints the panel by hand. The rows sit in a
 * layout on the panel, and the paint code reads that same layout to place the dividers, so adding
 * or clearing rows also asks for a repaint. Controls, rows and footer widgets handed in are
 * reparented into the section, which then owns them.
 */
#include "Views/Preferences/PreferencesFormSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

class PreferencesFormSection::Panel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The theme is judged at each paint: a window colour below half lightness counts as dark
        // and gets translucent white, otherwise translucent black.
        const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
        QColor fill = dark ? QColor(255, 255, 255, 14) : QColor(0, 0, 0, 8);
        QColor line = dark ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 22);
        QPainterPath shape;
        // The half-pixel inset centres the 1-wide outline on pixel centres: a 100-wide panel gets
        // edges at 0.5 and 99.5, so the stroke isn't cut off.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(line, 1));
        painter.drawPath(shape);
        // Dividers between rows.
        const auto* box = static_cast<QVBoxLayout*>(layout());
        // Starts at the second row because a line is drawn above its row: a row whose top is 36
        // gets it at 35.5.
        for (int i = 1; box && i < box->count(); ++i) {
            if (QWidget* row = box->itemAt(i)->widget(); row && row->isVisible()) {
                const qreal y = row->geometry().top() - 0.5;
                painter.drawLine(QPointF(10, y), QPointF(width() - 10, y));
            }
        }
    }
};

PreferencesFormSection::PreferencesFormSection(QWidget* parent) : QWidget(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(4, 0, 4, 0);
    headerLayout->setSpacing(4);
    title_ = new QLabel(header);
    QFont titleFont = title_->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    caption_ = new QLabel(header);
    caption_->setWordWrap(true);
    QFont captionFont = caption_->font();
    captionFont.setPixelSize(11);
    caption_->setFont(captionFont);
    caption_->setForegroundRole(QPalette::PlaceholderText);
    headerLayout->addWidget(title_);
    headerLayout->addWidget(caption_);
    title_->hide();
    caption_->hide();
    layout_->addWidget(header);
    panel_ = new Panel(this);
    rows_ = new QVBoxLayout(panel_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    layout_->addWidget(panel_);
}

void PreferencesFormSection::setHeader(const QString& title, const QString& caption) {
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
    caption_->setText(caption);
    caption_->setVisible(!caption.isEmpty());
}

QWidget* PreferencesFormSection::addRow(const QString& label, QWidget* control) {
    auto* row = new QWidget(panel_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    auto* text = new QLabel(label, row);
    layout->addWidget(text);
    layout->addStretch(1);
    if (control) {
        control->setParent(row);
        layout->addWidget(control);
    }
    row->setMinimumHeight(36);
    addRow(row);
    return row;
}

void PreferencesFormSection::addRow(QWidget* row) {
    row->setParent(panel_);
    rows_->addWidget(row);
    panel_->setVisible(true);
    panel_->update();
}

void PreferencesFormSection::clearRows() {
    // takeAt() hands over the layout item but not its widget, so both are disposed of here. The
    // widget is hidden now and deleted later from the event loop, since a signal from that very
    // row may have led here.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    panel_->update();
}

// Counts layout entries, so it is 0 right after clearRows(), while the old widgets still await
// deletion.
int PreferencesFormSection::rowCount() const { return rows_->count(); }

void PreferencesFormSection::setFooter(QWidget* trailing) {
    // Deleting the old footer also deletes the widget placed in it. On the first call footer_ is
    // null and nothing happens.
    delete footer_;
    footer_ = new QWidget(this);
    auto* layout = new QHBoxLayout(footer_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    trailing->setParent(footer_);
    layout->addWidget(trailing);
    layout_->addWidget(footer_);
}
