/*
 * Joins the fixed headings and icons of the sections with the emoji lists read from a JSON
 * resource, and answers where an emoji stands in the result. The data is built in a chain on first
 * use: positions() needs all(), which needs readTable(). Each result is kept in a function-local
 * static, whose initialisation C++ guards against concurrent first calls, and is only read
 * afterwards.
 */
#include "Views/Components/EmojiPicker/EmojiCategoryItem.h"

#include "Base/Logging.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

PELU_LOGGING_CATEGORY(lcEmojiTable, "emojipicker")

namespace {

struct Presentation {
    EmojiCategory id;
    const char16_t* title;
    const char* icon;
};

// Headings and bottom-bar symbols, in section order.
constexpr Presentation presentations[] = {
    {EmojiCategory::smileys, u"表情符号与人物", "face.smiling"},
    {EmojiCategory::animals, u"动物与自然", "leaf"},
    {EmojiCategory::food, u"食物与饮料", "fork.knife"},
    {EmojiCategory::activity, u"活动", "soccerball"},
    {EmojiCategory::travel, u"旅行与地点", "car"},
    {EmojiCategory::objects, u"物品", "lightbulb"},
    {EmojiCategory::symbols, u"符号", "heart"},
    {EmojiCategory::flags, u"旗帜", "flag"},
};

// Maps section id to emoji list. A missing file or unparsable JSON gives an empty table, so the
// sections still appear with their headings but without emoji, and all() keeps that result for the
// life of the process.
QHash<QString, QStringList> readTable() {
    QHash<QString, QStringList> table;
    QFile file(QStringLiteral(":/emoji/EmojiCategories.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcEmojiTable) << "❌ EmojiCategories.json missing from the resources";
        return table;
    }
    const QJsonArray sections = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue& section : sections) {
        const QJsonObject object = section.toObject();
        QStringList emojis;
        for (const QJsonValue& emoji : object.value(QStringLiteral("emojis")).toArray()) {
            emojis.append(emoji.toString());
        }
        table.insert(object.value(QStringLiteral("id")).toString(), emojis);
    }
    return table;
}

// Both maps are keyed by the exact emoji text, so a variation selector more or less makes a
// different key.
struct Positions {
    QHash<QString, int> category;
    QHash<QString, int> index;
};

const Positions& positions() {
    static const Positions table = [] {
        Positions result;
        // Runs on across sections: if the first section lists 3 emoji, the second one starts at 3.
        int index = 0;
        const QList<EmojiCategoryItem>& items = EmojiCategoryItem::all();
        for (int c = 0; c < items.size(); ++c) {
            for (const QString& emoji : items[c].emojis) {
                result.category.insert(emoji, c);  // never listed twice
                result.index.insert(emoji, index++);
            }
        }
        return result;
    }();
    return table;
}

}  // namespace

const QList<EmojiCategoryItem>& EmojiCategoryItem::all() {
    static const QList<EmojiCategoryItem> items = [] {
        const QHash<QString, QStringList> table = readTable();
        QList<EmojiCategoryItem> result;
        for (const Presentation& p : presentations) {
            result.append({p.id, QString::fromUtf16(p.title), QString::fromLatin1(p.icon),
                           table.value(rawValue(p.id))});
        }
        return result;
    }();
    return items;
}

// 8 is one past the last section's position, so unknown emoji sort after the listed ones.
int EmojiCategoryItem::categoryOrder(const QString& emoji) { return positions().category.value(emoji, 8); }

int EmojiCategoryItem::tableIndex(const QString& emoji) { return positions().index.value(emoji, -1); }
