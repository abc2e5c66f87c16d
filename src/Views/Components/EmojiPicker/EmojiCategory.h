/*
 * Defines the picker's sections, their order and the text that names each one. The list function
 * supplies the cases for iteration, since C++ cannot enumerate an enum, and must be extended
 * together with it.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The eight sections of the emoji picker, in display order. The raw value of
// each case is its name.
enum class EmojiCategory { smileys, animals, food, activity, travel, objects, symbols, flags };

inline const QList<EmojiCategory>& allEmojiCategoryCases() {
    static const QList<EmojiCategory> cases = {EmojiCategory::smileys, EmojiCategory::animals, EmojiCategory::food,
                                               EmojiCategory::activity, EmojiCategory::travel, EmojiCategory::objects,
                                               EmojiCategory::symbols, EmojiCategory::flags};
    return cases;
}

// EmojiCategoryItem::all() looks up a section's emoji by this text, so it must equal the "id" in
// the JSON table; a mismatch leaves the section empty. The switch has no default, which lets
// compilers warn about an unhandled case.
inline QString rawValue(EmojiCategory category) {
    switch (category) {
    case EmojiCategory::smileys: return QStringLiteral("smileys");
    case EmojiCategory::animals: return QStringLiteral("animals");
    case EmojiCategory::food: return QStringLiteral("food");
    case EmojiCategory::activity: return QStringLiteral("activity");
    case EmojiCategory::travel: return QStringLiteral("travel");
    case EmojiCategory::objects: return QStringLiteral("objects");
    case EmojiCategory::symbols: return QStringLiteral("symbols");
    case EmojiCategory::flags: return QStringLiteral("flags");
    }
    return {};
}

