#pragma once

#include <QAbstractScrollArea>

#include <functional>

class QPainter;

// The grid's scroll area: it never shows a scroller.
class ClipGridScrollArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ClipGridScrollArea(QWidget* parent = nullptr);

    std::function<void()> onScroll;
    std::function<void()> onViewportResize;
    std::function<void()> onLiveScroll;
    // Paints on the viewport beneath the cells (their shadows).
    std::function<void(QPainter&, const QRect&)> onPaintBeneathItems;

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
