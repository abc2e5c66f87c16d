/*
 * Draws a column of action titles and reports left clicks by row index. Rows start at inset,
 * repeat every rowPitch and fill rowHeight of it; contentHeight(), rowAt() and paintEvent() must
 * agree on this, or clicks land on the wrong row. A click does not move the highlight by itself:
 * it calls onRowClicked, and setActions() brings in a new index.
 */
#include "Views/Actions/ActionResultList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ActionResultList::ActionResultList(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ActionResultList::setActions(const QList<ClipRecordAction> &newActions, int newSelectedIndex)
{
    actions = newActions;
    selectedIndex = newSelectedIndex;
    setFixedHeight(contentHeight(actions.size()));
    update();
}

int ActionResultList::contentHeight(qsizetype rowCount)
{
    // Without this case, zero rows would count as minus one gap and the height would come out
    // wrong.
    if (rowCount == 0)
        return 2 * inset;
    return int(2 * inset + rowCount * rowHeight + (rowCount - 1) * (rowPitch - rowHeight));
}

QSize ActionResultList::sizeHint() const
{
    return {214, contentHeight(actions.size())};
}

int ActionResultList::rowAt(int y) const
{
    // Must come before the division, which truncates towards zero: a y just above the first row
    // would otherwise give row 0.
    if (y < inset)
        return -1;
    const int row = (y - inset) / rowPitch;
    // The remainder is the position within one pitch; from rowHeight on, the point lies in the gap
    // below the row and hits nothing.
    if (row >= actions.size() || (y - inset) % rowPitch >= rowHeight)
        return -1;
    return row;
}

void ActionResultList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QRectF row(inset, inset + i * rowPitch, width() - 2 * inset, rowHeight);
        // An index outside the list, such as -1, matches no row, so nothing is highlighted.
        if (i == selectedIndex) {
            QColor fill = primary;
            fill.setAlphaF(0.16f);
            QPainterPath path;
            path.addRoundedRect(row, 8, 8);
            painter.fillPath(path, fill);
        }
        painter.setPen(primary);
        const QRectF textRect = row.adjusted(10, 0, -10, 0);
        const QString title =
            painter.fontMetrics().elidedText(actions[i].title, Qt::ElideRight, int(textRect.width()));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    }
}

void ActionResultList::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(int(event->position().y()));
    if (row >= 0 && event->button() == Qt::LeftButton) {
        if (onRowClicked)
            onRowClicked(row);
        event->accept();
        return;
    }
    // Other buttons and presses outside a row go to the base class, which by default ignores them
    // so that the parent widget can receive them.
    QWidget::mousePressEvent(event);
}
