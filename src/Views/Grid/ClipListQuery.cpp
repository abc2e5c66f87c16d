/*
 * Chooses one of four store reads by whether the space is the history and whether there is search
 * text, and words the empty list's message by the same two tests.
 */
#include "Views/Grid/ClipListQuery.h"

#include "Storage/Clips/ClipRecordQueries.h"
#include "Utils/Localization/L10n.h"

bool ClipListQuery::isHistory() const { return space.id == historyClipSpaceID(); }

QList<ClipRecord> ClipListQuery::read(ClipRecordQueries& store, int count) const {
    if (isHistory()) {
        return searchText.isEmpty() ? store.history(count) : store.searchHistory(searchText, count);
    }
    return searchText.isEmpty() ? store.spaceRecords(space.id, count) : store.searchSpace(space.id, searchText, count);
}

QString ClipListQuery::emptyMessage() const {
    L10n& l10n = L10n::shared();
    // Search text takes precedence: the message then names no space, even when the space itself
    // holds no clips.
    if (!searchText.isEmpty()) {
        return l10n.text(QStringLiteral("card_list.no_results_found"));
    }
    // The history's name in the language shown now.
    const QString spaceName = isHistory() ? l10n.text(QStringLiteral("general.history_space_name")) : space.name;
    return l10n.text(QStringLiteral("card_list.space_is_empty"), spaceName);
}
