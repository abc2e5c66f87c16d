#pragma once

#include <QString>

// One row of the cat's action table: the animation drawn on sheet row `row`.
struct CatSpriteAction {
    int row = 0;
    QString title;
    // What the pose shows and when it suits; shown by the sprite debug window only.
    QString note;
    int frameCount = 0;
    // Display time of one frame at normal speed, in seconds.
    double frameDuration = 0;
};
