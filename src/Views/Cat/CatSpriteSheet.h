#pragma once

#include "Views/Cat/CatSpriteAction.h"
#include "Views/Cat/CatSpriteSheetDefinition.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <optional>

// A sprite sheet decoded and cut into 32 x 32 frames, one action per image
// row. Sheets are loaded once per process, on the main thread, and shared.
struct CatSpriteSheet {
    QString id;
    QString title;
    int pixelWidth = 0;
    int pixelHeight = 0;
    int frameSize = 32;
    // Image rows that hold no kept action.
    int emptyRowCount = 0;
    // The kept actions, in table order.
    QList<CatSpriteAction> actions;
    // Frames of each kept action by its row, in column order (possibly empty).
    QHash<int, QList<QImage>> framesByActionID;

    // Every sheet of the catalogue that loads, in catalogue order. Loads on the
    // first call and logs failures to that call's logger; later calls return
    // the same list.
    static QList<CatSpriteSheet> loadAll(const QLoggingCategory& logger);

    // The folder the sheets are read from: ":" (the built-in resources) unless
    // a test points it elsewhere. Changing it empties the cache.
    static void setResourceRootForTesting(const QString& root);

private:
    static std::optional<CatSpriteSheet> load(const CatSpriteSheetDefinition& definition,
                                              const QLoggingCategory& logger);
};
