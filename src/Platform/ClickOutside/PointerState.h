#pragma once

#include <QPoint>

// Where the pointer is on the desktop and whether a button is held, asked of
// the X server when there is one (so it is right while the pointer is over
// another application), else of Qt.
struct PointerState {
    QPoint position;
    bool anyButtonPressed = false;

    static PointerState current();
};
