/*
 * Lays out, paints and hit-tests the emoji cells by arithmetic, without a widget per cell.
 * setSections() stores the data and relayout() turns it into the top edges that cellRect() builds
 * on; painting and emojiAt() both use cellRect(), so what is drawn and what is clicked agree.
 * Hover and press are remembered as emoji texts, and a completed click goes out through onPick.
 */
#include "Views/Components/EmojiPicker/EmojiGridView.h"

#include "Views/Components/EmojiPicker/EmojiFont.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

EmojiGridView::EmojiGridView(Metrics metrics, QWidget* parent) : QWidget(parent), metrics_(metrics) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void EmojiGridView::setSections(const QList<Section>& sections) {
    sections_ = sections;
    // The remembered texts belong to the old sections; keeping them could highlight or pick an
    // emoji the pointer was never on in the new ones.
    hovered_.clear();
    pressed_.clear();
    relayout();
    update();
}

QFont EmojiGridView::titleFont() const {
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return f;
}

// The extra 8 is the gap between a heading and its grid; paintEvent() takes it off again to centre
// the text in its line.
int EmojiGridView::titleHeight() const { return QFontMetrics(titleFont()).height() + 8; }

// Walks down the sections, noting where each one and its cells start. With default metrics, one
// untitled section of 13 emoji starts at 12, has (13 + 5) / 6 = 3 rows and ends at 12 + 3 * 36 + 2
// * 6 = 132; the bottom padding makes the height 144. An empty section adds no rows but still gets
// its spacing.
void EmojiGridView::relayout() {
    sectionTops_.clear();
    gridTops_.clear();
    const bool anyTitle = std::any_of(sections_.begin(), sections_.end(), [](const Section& s) { return !s.title.isEmpty(); });
    int y = metrics_.marginTopBottom + (anyTitle ? 0 : metrics_.padding);
    for (qsizetype i = 0; i < sections_.size(); ++i) {
        if (i > 0) {
            y += metrics_.sectionSpacing;
        }
        sectionTops_.append(y);
        if (!sections_[i].title.isEmpty()) {
            y += titleHeight();
        }
        gridTops_.append(y);
        const int rows = int((sections_[i].emojis.size() + columns - 1) / columns);
        if (rows > 0) {
            y += rows * cellSize + (rows - 1) * metrics_.rowSpacing;
        }
    }
    y += metrics_.marginTopBottom + (anyTitle ? 0 : metrics_.padding);
    contentHeight_ = y;
    // Equal minimum and maximum pin the height, so a surrounding scroll area can change only the
    // width.
    setMinimumHeight(contentHeight_);
    setMaximumHeight(contentHeight_);
    updateGeometry();
}

QSize EmojiGridView::sizeHint() const { return {318, contentHeight_}; }

int EmojiGridView::sectionTop(int section) const {
    return section >= 0 && section < sectionTops_.size() ? sectionTops_[section] : 0;
}

// The tops ascend, so the last match wins. A y above the first section gives 0, as does a view
// without sections.
int EmojiGridView::sectionAt(int y) const {
    int found = 0;
    for (int i = 0; i < sectionTops_.size(); ++i) {
        if (sectionTops_[i] <= y) {
            found = i;
        }
    }
    return found;
}

QRect EmojiGridView::cellRect(int section, int item) const {
    const int available = width() - 2 * metrics_.padding;
    // At width 318 there are 294 pixels for the columns, each (294 - 40) / 6 = 42.33 wide, and the
    // cell is centred in its column: column 0 starts at x 15, column 1 at 65. In a narrower view
    // the columns stop at 36, so cells run past the right edge rather than overlap.
    const double columnWidth = std::max(double(cellSize), (available - (columns - 1) * columnSpacing) / double(columns));
    const int row = item / columns;
    const int column = item % columns;
    const double columnLeft = metrics_.padding + column * (columnWidth + columnSpacing);
    const int x = int(columnLeft + (columnWidth - cellSize) / 2.0);
    const int y = gridTops_.value(section) + row * (cellSize + metrics_.rowSpacing);
    return {x, y, cellSize, cellSize};
}

QString EmojiGridView::emojiAt(const QPoint& point) const {
    for (int s = 0; s < sections_.size(); ++s) {
        const QStringList& emojis = sections_[s].emojis;
        if (emojis.isEmpty()) {
            continue;
        }
        const QRect first = cellRect(s, 0);
        const QRect last = cellRect(s, int(emojis.size() - 1));
        if (point.y() < first.top() || point.y() > last.bottom()) {
            continue;
        }
        // Rows repeat every cell height plus spacing, 42 pixels by default. A point 38 below the
        // top still counts as row 0 but lies in the gap, so contains() rejects it. The size check
        // covers the missing cells of a short last row.
        const int row = (point.y() - first.top()) / (cellSize + metrics_.rowSpacing);
        for (int column = 0; column < columns; ++column) {
            const int item = row * columns + column;
            if (item < emojis.size() && cellRect(s, item).contains(point)) {
                return emojis[item];
            }
        }
    }
    return {};
}

void EmojiGridView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect visible = event->rect();
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    for (int s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        if (!section.title.isEmpty()) {
            const QRect titleRect(metrics_.padding, sectionTops_[s], width() - 2 * metrics_.padding, titleHeight() - 8);
            if (titleRect.intersects(visible)) {
                painter.setFont(titleFont());
                painter.setPen(secondary);
                painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, section.title);
            }
        }
        for (int i = 0; i < section.emojis.size(); ++i) {
            const QRect cell = cellRect(s, i);
            // Later cells of the section are never higher than this one, so none of them can be
            // visible.
            if (cell.top() > visible.bottom()) {
                break;
            }
            if (!cell.intersects(visible)) {
                continue;
            }
            if (section.emojis[i] == hovered_) {
                QColor tint = palette().color(QPalette::WindowText);
                tint.setAlphaF(0.08f);
                painter.setPen(Qt::NoPen);
                painter.setBrush(tint);
                painter.drawRoundedRect(QRectF(cell).adjusted(-2, -2, 2, 2), 8, 8);
            }
            // Set anew for each cell because the hover tint switches the pen off and a heading
            // changes its colour.
            painter.setPen(palette().color(QPalette::WindowText));
            EmojiFont::draw(painter, cell, section.emojis[i], 32, secondary);
        }
    }
}

void EmojiGridView::mouseMoveEvent(QMouseEvent* event) {
    const QString emoji = emojiAt(event->position().toPoint());
    if (emoji != hovered_) {
        hovered_ = emoji;
        update();
    }
}

// Another button clears the remembered emoji, so its release cannot complete an earlier left
// press.
void EmojiGridView::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? emojiAt(event->position().toPoint()) : QString();
}

void EmojiGridView::mouseReleaseEvent(QMouseEvent* event) {
    const QString emoji = emojiAt(event->position().toPoint());
    // Press and release must hit the same emoji, so dragging off a cell cancels the click. The
    // empty check is needed because two misses would also compare equal.
    const bool isClick = event->button() == Qt::LeftButton && !emoji.isEmpty() && emoji == pressed_;
    // Cleared before the callback, which is free to call setSections(); the picked text is a local
    // copy and survives that.
    pressed_.clear();
    if (isClick && onPick) {
        onPick(emoji);
    }
}

void EmojiGridView::leaveEvent(QEvent*) {
    if (!hovered_.isEmpty()) {
        hovered_.clear();
        update();
    }
}

void EmojiGridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the column positions depend on the width, and cellRect() computes them on demand, so no
    // relayout is needed.
    update();
}
