#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

// The emoji grid of the picker: sections of emoji cells (36 x 36 points, 6
// flexible columns 8 points apart), each section optionally under a heading.
// Only the cells in the visible area are drawn, so the whole table costs
// nothing until it is scrolled to. It lives inside a scroll area and takes its
// width from it; its height follows its content.
class EmojiGridView : public QWidget {
    Q_OBJECT
public:
    struct Section {
        QString title;  // empty: no heading
        QStringList emojis;
    };
    struct Metrics {
        int rowSpacing = 6;
        int sectionSpacing = 16;
        int padding = 12;       // left and right; also top and bottom without headings
        int marginTopBottom = 0;  // extra content margin at top and bottom
    };
    static constexpr int columns = 6;
    static constexpr int columnSpacing = 8;
    static constexpr int cellSize = 36;

    explicit EmojiGridView(Metrics metrics, QWidget* parent = nullptr);

    void setSections(const QList<Section>& sections);
    // Top edge of a section in this view's coordinates.
    int sectionTop(int section) const;
    // The section whose area holds y (the last one starting at or above it).
    int sectionAt(int y) const;
    // The cell rectangle of an emoji, for tests and drawing.
    QRect cellRect(int section, int item) const;
    // The emoji under a point, or an empty text.
    QString emojiAt(const QPoint& point) const;

    std::function<void(const QString&)> onPick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    int titleHeight() const;
    QFont titleFont() const;

    Metrics metrics_;
    QList<Section> sections_;
    QList<int> sectionTops_;
    QList<int> gridTops_;
    int contentHeight_ = 0;
    QString hovered_;
    QString pressed_;
};
