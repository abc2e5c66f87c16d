#include "Views/Grid/ClipGridFooterView.h"
#include "Views/Components/BarCapsule.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

ClipGridBackToTopButton::ClipGridBackToTopButton(QWidget* parent) : QPushButton(parent) {
    QFont buttonFont = font();
    buttonFont.setPixelSize(13);
    buttonFont.setWeight(QFont::Medium);
    setFont(buttonFont);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ClipGridBackToTopButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath capsule = BarCapsule::path(*this);
    const bool dark = BarCapsule::isDark(*this);
    QColor fill = dark ? QColor(255, 255, 255, isDown() ? 46 : 28) : QColor(255, 255, 255, isDown() ? 150 : 110);
    painter.fillPath(capsule, fill);
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 24), 1));
    painter.drawPath(capsule);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

ClipGridFooterView::ClipGridFooterView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 16);
    button_ = new ClipGridBackToTopButton(this);
    layout->addWidget(button_);
    // The whole capsule is the button, also beside its text.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (action_) {
            action_();
        }
    });
}

void ClipGridFooterView::configure(const QString& title, std::function<void()> action) {
    button_->setText(title);
    action_ = std::move(action);
}

QString ClipGridFooterView::title() const { return button_->text(); }
