#pragma once

#include <QWidget>

// An invisible area that moves the window it sits in when the user presses
// the mouse on it and drags.
class WindowDragRegion : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragRegion(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
