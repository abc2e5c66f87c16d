#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

// The small dark pill with a pointer that says the application is ready,
// shown once under the tray item at launch. A tap anywhere on it calls onTap.
class LaunchPopoverView : public QWidget {
    Q_OBJECT
public:
    // pointsUp: the pointer sits on the top edge (the item is above the pill).
    LaunchPopoverView(std::function<void()> onTap, bool pointsUp, QWidget* parent = nullptr);

    // The message, fixed at its first use for the rest of the process.
    static const QString& message();
    // The panel's size: the text width plus the pill's and the view's insets,
    // the text height plus the insets and the pointer.
    static QSize preferredSize();
    static QFont font();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
    bool pointsUp_;
};
