/*
 * Opens the emoji picker as a rounded, frameless popup near an anchor widget. The constructor
 * builds the window at a fixed size around the view, and showRelativeToAnchor() then places, shows
 * and focuses it. Hiding ends its life: hideEvent() runs onClose and closes the window, which
 * deletes it, so a plain pointer to it must not be used after that.
 */
#include "Views/Components/EmojiPicker/EmojiPickerPopover.h"

#include "Views/Components/EmojiPicker/EmojiPickerView.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kPopoverGap = 6;
constexpr qreal radius = 12;
}  // namespace

EmojiPickerPopover::EmojiPickerPopover(QWidget* anchor, std::function<void(const QString&)> onPick)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), anchor_(anchor) {
    setObjectName(QStringLiteral("EmojiPickerPopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(pickerWidth, pickerHeight);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, pickerWidth, pickerHeight), radius, radius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    view_ = new EmojiPickerView(std::move(onPick), this);
    layout->addWidget(view_);
}

// Covers deletion without a hide before it: when ~QWidget hides the window, hideEvent() no longer
// dispatches to this class. closed_ keeps onClose to one call.
EmojiPickerPopover::~EmojiPickerPopover() {
    if (!closed_) {
        closed_ = true;
        if (onClose) onClose();
    }
}

QRect EmojiPickerPopover::placement(const QRect& anchor, const QRect& screen) {
    int x = anchor.x() + anchor.width() / 2 - pickerWidth / 2;
    // std::clamp needs its upper bound at or above the lower one, which the inner max ensures on a
    // screen narrower than the picker. An anchor at x 100, 20 wide, gives 100 + 10 - 159 = -49,
    // moved to 0 on a screen that starts at 0.
    x = std::clamp(x, screen.x(), std::max(screen.x(), screen.x() + screen.width() - pickerWidth));
    int y = anchor.y() + anchor.height() + kPopoverGap;
    if (y + pickerHeight > screen.y() + screen.height()) {
        // On a screen 1080 high, an anchor at y 700, 20 high, gives y 726; 726 + 460 passes 1080,
        // so the window goes to 700 - 6 - 460 = 234.
        const int above = anchor.y() - kPopoverGap - pickerHeight;
        y = above >= screen.y() ? above : std::max(screen.y(), screen.y() + screen.height() - pickerHeight);
    }
    return {x, y, pickerWidth, pickerHeight};
}

void EmojiPickerPopover::showRelativeToAnchor() {
    QRect anchorRect;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (anchor_) {
        anchorRect = QRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
        if (QScreen* s = QGuiApplication::screenAt(anchorRect.center())) {
            screen = s;
        }
    }
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    setGeometry(placement(anchorRect, area));
    show();
    raise();
    activateWindow();
    view_->searchField()->setFocus(Qt::PopupFocusReason);
}

void EmojiPickerPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    painter.fillPath(path, palette().color(QPalette::Window));
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.15f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
}

void EmojiPickerPopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!closed_) {
        closed_ = true;
        if (onClose) onClose();
    }
    close();
}
