/*
 * Lists the action rows a variant may pick from, reading the sheet's action count and the shared
 * action table.
 */
#include "Views/Cat/CatCompanionActionSelection.h"

#include "Views/Cat/CatSpriteCatalog.h"

namespace CatCompanionActionSelection {

QList<int> availableActionIDs(CatCompanionVariant variant) {
    const auto sheet = CatSpriteCatalog::sheet(variant.spriteSheetID());
    if (!sheet) {
        return {1};
    }
    const QList<CatSpriteAction>& table = CatSpriteCatalog::actions();
    // Keeps the count between 0 and the table's size, so a negative one gives no rows and a large
    // one cannot index past the end.
    const int count = std::min<int>(std::max(sheet->actionCount, 0), table.size());
    QList<int> ids;
    for (int index = 0; index < count; ++index) {
        ids.append(table[index].row);
    }
    QList<int> picks;
    for (int id : ids) {
        if (id > 1) {
            picks.append(id);
        }
    }
    return picks.isEmpty() ? ids : picks;
}

}  // namespace CatCompanionActionSelection
