#pragma once

#include "Views/Components/EmojiPicker/EmojiCategory.h"

#include <QObject>
#include <QStringList>

// What the emoji picker shows: the typed query, the highlighted section and
// the search results. Setting a value equal to the current one notifies nobody.
class EmojiPickerState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    EmojiCategory selectedCategory() const { return selectedCategory_; }
    void setSelectedCategory(EmojiCategory category);
    const QStringList& searchResults() const { return searchResults_; }
    void setSearchResults(const QStringList& results);

Q_SIGNALS:
    void queryChanged();
    void selectedCategoryChanged();
    void searchResultsChanged();

private:
    QString query_;
    EmojiCategory selectedCategory_ = EmojiCategory::smileys;
    QStringList searchResults_;
};
