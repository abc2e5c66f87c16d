#pragma once

#include <QString>

// One entry of the sprite sheet catalogue: a PNG of the cat in one colour.
struct CatSpriteSheetDefinition {
    QString id;
    QString title;
    // The PNG's file name without extension.
    QString resourceName;
    // How many leading rows of the action table the sheet holds.
    int actionCount = 0;
};
