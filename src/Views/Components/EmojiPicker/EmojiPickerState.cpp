/*
 * Stores each new value before emitting its signal, so slots read the new one; the equality checks
 * also end the loop when a slot writes the same value back.
 */
#include "Views/Components/EmojiPicker/EmojiPickerState.h"

void EmojiPickerState::setQuery(const QString& query) {
    if (query_ != query) {
        query_ = query;
        Q_EMIT queryChanged();
    }
}

void EmojiPickerState::setSelectedCategory(EmojiCategory category) {
    if (selectedCategory_ != category) {
        selectedCategory_ = category;
        Q_EMIT selectedCategoryChanged();
    }
}

void EmojiPickerState::setSearchResults(const QStringList& results) {
    if (searchResults_ != results) {
        searchResults_ = results;
        Q_EMIT searchResultsChanged();
    }
}
