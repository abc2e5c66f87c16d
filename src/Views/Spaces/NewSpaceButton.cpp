/*
 * Paints a round plus button and, on a click, asks the store for a new space. The request is
 * asynchronous: the click handler returns at once, and the callback given at construction runs
 * later, if the store answers with an id and the button still exists.
 */
#include "Views/Spaces/NewSpaceButton.h"

#include "Services/Store/ClipSpaceStorageService.h"
#include "Views/Spaces/SpaceStoreAccess.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/Components/BarCapsule.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

NewSpaceButton::NewSpaceButton(std::function<void(const QUuid&)> onSpaceCreated, QWidget* parent)
    : QPushButton(parent), onSpaceCreated_(std::move(onSpaceCreated)) {
    setObjectName(QStringLiteral("NewSpaceButton"));
    setFixedSize(36, 36);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] { createSpace(); });
}

void NewSpaceButton::createSpace() {
    ClipSpaceStorageService* store = SpaceStoreAccess::spaces();
    if (!store) {
        return;
    }
    // The continuation runs in the context of qApp, not of the button, so it is still called after
    // the button is destroyed; a plain `this` would dangle there.
    QPointer<NewSpaceButton> self(this);
    store->createSpace(QString(), QString(), IconType::emoji)
        .then(qApp, [self](const std::optional<QUuid>& id) {
            // The bar may be gone by now (the panel changed its dock edge).
            if (id && self && self->onSpaceCreated_) {
                self->onSpaceCreated_(*id);
            }
        });
}

void NewSpaceButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath circle = BarCapsule::path(*this);
    const bool dark = BarCapsule::isDark(*this);
    QColor fill = dark ? QColor(255, 255, 255, 30) : QColor(255, 255, 255, 150);
    if (isDown()) {
        fill = dark ? QColor(255, 255, 255, 50) : QColor(235, 235, 235, 200);
    }
    painter.fillPath(circle, BarCapsule::background(dark, fill));  // opaque over the cards beneath
    painter.setPen(QPen(QColor(0, 0, 0, dark ? 60 : 28), 1));
    painter.drawPath(circle);
    // At the fixed size of 36 the plus starts at (36 - 13) / 2 = 11.5 on both axes; dividing by
    // 2.0 keeps the half that integer division would drop.
    const QImage plus = SymbolImages::image(QStringLiteral("plus"), 13, palette().color(QPalette::WindowText));
    painter.drawImage(QRectF((width() - 13) / 2.0, (height() - 13) / 2.0, 13, 13), plus);
}
