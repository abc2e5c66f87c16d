/*
 * Draws a capsule-shaped button for a detail action and runs the action on a left-button release
 * inside it. The size is fixed from the title at construction, and hovering only changes a flag
 * and repaints. A click first emits triggered, then calls the action with the stored feedback and
 * the time of the event.
 */
#include "Views/Detail/ClipRecordDetailActionButton.h"

#include "Views/Detail/ClipRecordDetailStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

ClipRecordDetailActionButton::ClipRecordDetailActionButton(const ClipRecordDetailAction& action, QWidget* parent)
    : QWidget(parent), action_(action) {
    setObjectName(QStringLiteral("ClipRecordDetailActionButton"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(action_.title);
    setFixedSize(sizeHint());
}

// Must measure with the font paintEvent draws with, or the title may not fit. A title 60 wide and
// 12 high gives 76 by 20.
QSize ClipRecordDetailActionButton::sizeHint() const {
    const QFontMetrics metrics(ClipRecordDetailStyle::systemFont(10, QFont::DemiBold));
    return QSize(metrics.horizontalAdvance(action_.title) + 16, metrics.height() + 8);
}

void ClipRecordDetailActionButton::click(quint32 userTime) {
    if (action_.perform) {
        Q_EMIT triggered();
        // The action may hide the panel and with it this popover.
        const auto perform = action_.perform;
        // The time goes into a local copy, so feedback_ never carries the time of an earlier
        // click, and the argument outlives the button if the action deletes it.
        auto feedback = feedback_;
        feedback.userTime = userTime;
        perform(feedback);
    }
}

void ClipRecordDetailActionButton::paintEvent(QPaintEvent*) {
    using namespace ClipRecordDetailStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = ClipRecordDetailStyle::colorScheme(this);
    // The half-pixel inset centres the one-pixel outline on whole pixels, keeping it sharp and
    // inside the widget. At a height of 20 the bounds are 19 high and the corner radius is 9.5.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    if (hovered_) {
        painter.fillPath(capsule, withOpacity(secondary(scheme), 0.12));
    }
    painter.setPen(QPen(withOpacity(secondary(scheme), hovered_ ? 0.35 : 0.22), 1));
    painter.drawPath(capsule);
    painter.setFont(systemFont(10, QFont::DemiBold));
    painter.setPen(primary(scheme));
    painter.drawText(rect(), Qt::AlignCenter, action_.title);
}

void ClipRecordDetailActionButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void ClipRecordDetailActionButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void ClipRecordDetailActionButton::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the button before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // On X11 an input event's time stamp is the X server's time.
        click(quint32(event->timestamp()));
    }
}
