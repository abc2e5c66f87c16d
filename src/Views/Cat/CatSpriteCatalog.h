#pragma once

#include "Views/Cat/CatSpriteAction.h"
#include "Views/Cat/CatSpriteSheetDefinition.h"

#include <QList>
#include <QString>
#include <optional>

// The constant tables of the cat sprites: the four sheets and the action
// table. Sheet row r holds the action whose row is r; the colour sheets hold
// rows 0 to 17 only, the "original" sheet all 22.
namespace CatSpriteCatalog {

const QList<CatSpriteSheetDefinition>& sheets();
const QList<CatSpriteAction>& actions();

// The catalogue entry with this id, if any.
std::optional<CatSpriteSheetDefinition> sheet(const QString& id);
// The resource name of the sheet with this id ("" for an unknown id).
QString resourceName(const QString& sheetID);

}  // namespace CatSpriteCatalog
