/*
 * Builds a card that acts as one large button: its children let mouse events through, so a click
 * on them reaches the card, which opens the application's store URL through Workspace. Enter and
 * leave events set hovered_ and ask for a repaint, and paintEvent() reads that flag to choose the
 * strength of the border.
 */
#include "Views/Preferences/FriendAppCard.h"

#include "Platform/Workspace/Workspace.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/Preferences/FriendAppIconView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

FriendAppCard::FriendAppCard(FriendApp app, QWidget* parent) : QAbstractButton(parent), app_(std::move(app)) {
    setObjectName(QStringLiteral("FriendAppCard"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(14);
    auto* icon = new FriendAppIconView(app_.iconAsset, this);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new QLabel(this);
    QFont nameFont = name->font();
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    // Cut once, at 300 pixels, with the metrics of the font set just above; a later resize of the
    // card does not cut the text anew.
    name->setText(QFontMetrics(nameFont).elidedText(app_.name, Qt::ElideRight, 300));
    name->setToolTip(app_.name);
    auto* description = new QLabel(app_.description, this);
    QFont descriptionFont = description->font();
    descriptionFont.setPixelSize(12);
    description->setFont(descriptionFont);
    description->setWordWrap(true);
    description->setForegroundRole(QPalette::PlaceholderText);
    // Two lines at most, always given their full height.
    const int twoLines = QFontMetrics(descriptionFont).lineSpacing() * 2;
    description->setFixedHeight(twoLines);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* label : {name, description}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    layout->addLayout(texts, 1);
    auto* arrow = new QLabel(this);
    arrow->setPixmap(QPixmap::fromImage(SymbolImages::image(QStringLiteral("arrow.up.right.circle"), 18,
                                                            palette().color(QPalette::PlaceholderText))));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(arrow);
    connect(this, &QAbstractButton::clicked, this, [this] { Workspace::shared().openUrl(app_.storeURL); });
}

// The constructor installs a layout, so the fixed size answers only if that layout is gone.
QSize FriendAppCard::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(380, 76); }

void FriendAppCard::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FriendAppCard::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FriendAppCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The insets leave room for the border and the shadow. In a card 76 high the body runs from
    // 0.5 to 74 and the shadow, one pixel lower, ends at 75, still inside the widget. The shadow
    // is filled first so that the body covers all of it but the lower rim.
    const QRectF body = QRectF(rect()).adjusted(1, 0.5, -1, -2);
    QPainterPath shadow;
    shadow.addRoundedRect(body.translated(0, 1), 10, 10);
    painter.fillPath(shadow, QColor(0, 0, 0, 10));
    QPainterPath shape;
    shape.addRoundedRect(body, 10, 10);
    painter.fillPath(shape, palette().color(QPalette::Base));
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(hovered_ ? 0.12f : 0.06f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}
