#pragma once

#include "Views/Components/EmojiPicker/EmojiCategory.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One section of the emoji picker: its heading (shown as written in every
// language), the symbol of its button in the bottom bar and its emoji in
// display order. Each emoji is exactly the text that is shown, stored as a
// space icon and looked up in the keyword index.
struct EmojiCategoryItem {
    EmojiCategory id = EmojiCategory::smileys;
    QString title;
    QString icon;
    QStringList emojis;

    // The eight sections in display order, read once from the built-in table
    // (":/emoji/EmojiCategories.json").
    static const QList<EmojiCategoryItem>& all();
    // Position (0 to 7) of the first section that lists exactly this text; 8 when none does.
    static int categoryOrder(const QString& emoji);
    // Position of the emoji in the whole table (sections in order); -1 when absent.
    static int tableIndex(const QString& emoji);
};
