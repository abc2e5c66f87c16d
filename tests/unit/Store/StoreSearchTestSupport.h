#pragma once

// The clips and searches that the search index tests share.

#include "Services/Store/ClipRecordStorageService.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ModelContainer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "support/TestEnvironment.h"

namespace storesearch {

struct Clip {
    std::optional<QString> text;
    std::optional<QString> linkTitle;
    std::optional<QString> sourceApp;
    bool hidden = false;
};

// Clips of every kind of field, newest paste first in the order given.
inline const QList<Clip>& clips() {
    static const QList<Clip> list = {
        {QStringLiteral("Crème brûlée recipe"), std::nullopt, QStringLiteral("Editor")},
        {std::nullopt, QStringLiteral("Résumé Tips"), QStringLiteral("Browser")},
        {QStringLiteral("plain"), std::nullopt, QStringLiteral("TextEdit")},
        {QStringLiteral("ÉCOLE"), std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral("say \"hi\" * now"), std::nullopt, QStringLiteral("Terminal")},
        {QStringLiteral("cats AND dogs"), std::nullopt, std::nullopt},
        {QStringLiteral("pre-release: col:value"), std::nullopt, std::nullopt},
        {QStringLiteral("NEAR(a b) OR c^d"), std::nullopt, std::nullopt},
        {QStringLiteral("hidden résumé"), std::nullopt, std::nullopt, true},
        {QStringLiteral("🙂 smile 🙂x"), std::nullopt, std::nullopt},
        {QStringLiteral("İstanbul ǅ ß straße"), std::nullopt, std::nullopt},
        {QString(70'000, QLatin1Char('a')) + QStringLiteral("farneedle"), std::nullopt, std::nullopt},
        {QStringLiteral("nearneedle") + QString(70'000, QLatin1Char('b')), std::nullopt, std::nullopt},
        {QStringLiteral("x"), QStringLiteral("ab"), QStringLiteral("cd")},
    };
    return list;
}

inline QList<QUuid> insertClips(StoreDatabase& db, const std::optional<QUuid>& space = std::nullopt) {
    QList<QUuid> ids;
    const QDateTime newest = QDateTime::currentDateTimeUtc();
    db.transaction([&] {
        for (qsizetype i = 0; i < clips().size(); ++i) {
            const Clip& c = clips()[i];
            ClipRecord r = ClipRecord::create(ClipRecordType::text, c.hidden);
            r.text = c.text;
            r.linkTitle = c.linkTitle;
            r.sourceApp = c.sourceApp;
            r.lastPasteAt = newest.addSecs(-60 * i);
            if (space) {
                r.space = space;
                // The space's own order is the reverse of the paste order.
                r.spaceAddedAt = newest.addSecs(60 * i);
            }
            ClipRecordTable::insert(db, r);
            ids.append(r.id);
        }
    });
    return ids;
}

// Older text clips, pasted `daysAgo` days ago, each text given by its number.
template <typename TextOf>
inline void insertOlderClips(StoreDatabase& db, int count, int daysAgo, TextOf&& textOf) {
    db.transaction([&] {
        for (int i = 0; i < count; ++i) {
            ClipRecord r = ClipRecord::create(ClipRecordType::text);
            r.text = textOf(i);
            r.lastPasteAt = QDateTime::currentDateTimeUtc().addDays(-daysAgo);
            ClipRecordTable::insert(db, r);
        }
    });
}

inline QList<QUuid> idsOf(const QList<ClipRecord>& records) {
    QList<QUuid> ids;
    for (const ClipRecord& r : records) ids.append(r.id);
    return ids;
}

inline QList<QUuid> pick(const QList<QUuid>& ids, const QList<int>& indexes) {
    QList<QUuid> out;
    for (int i : indexes) out.append(ids[i]);
    return out;
}

inline const QString kAccent = QString(QChar(0x0301));

struct SearchCase {
    QString query;
    QList<int> expected;  // history hits, by index in clips()
};

inline QList<SearchCase> searchCases() {
    return {
        {QStringLiteral("creme"), {0}},
        {QStringLiteral("BRÛLÉE"), {0}},
        {QStringLiteral("resume"), {1}},  // a link title; the hidden clip is not in the history
        {QStringLiteral("textedit"), {2}},  // a source app
        {QStringLiteral("école"), {3}},
        {QStringLiteral("e"), {0, 1, 2, 3, 5, 7, 8, 10, 11, 13}},
        {QStringLiteral("ab"), {14}},
        {QStringLiteral("bc"), {}},  // a hit never spans two fields
        {QStringLiteral("xab"), {}},
        {QStringLiteral(" recipe"), {0}},
        {QStringLiteral("recipe "), {}},
        {QStringLiteral("\""), {5}},
        {QStringLiteral("\"hi\""), {5}},
        {QStringLiteral("say \"hi"), {5}},
        {QStringLiteral("*"), {5}},
        {QStringLiteral("\" * "), {5}},
        {QStringLiteral("hi\" OR \"plain"), {}},
        {QStringLiteral("AND"), {6}},
        {QStringLiteral("cats AND"), {6}},
        {QStringLiteral("cats dogs"), {}},
        {QStringLiteral("-"), {7}},
        {QStringLiteral("pre-release"), {7}},
        {QStringLiteral("col:value"), {7}},
        {QStringLiteral(":"), {7}},
        {QStringLiteral("NEAR(a"), {8}},
        {QStringLiteral("c^d"), {8}},
        {QStringLiteral("🙂"), {10}},
        {QStringLiteral("🙂x"), {10}},
        // Half an emoji (a surrogate alone, as while it is being typed) is
        // found where the text holds that half, as in UTF-16.
        {QString(QChar(0xD83D)), {10}},
        {QStringLiteral("🙂 smile ") + QChar(0xD83D), {10}},
        {QChar(0xDE42) + QStringLiteral(" smile"), {10}},
        {QStringLiteral("SMILE ") + QChar(0xD83D), {10}},
        {QChar(0xD83D) + QStringLiteral("x"), {}},
        {QString(QChar(0xD83C)), {}},
        {QString(QChar(0xDE43)), {}},
        {QStringLiteral("strasse"), {}},
        {QStringLiteral("straße"), {11}},
        {QStringLiteral("istanbul"), {11}},
        {QStringLiteral("farneedle"), {}},  // beyond the part of a long text that lists read
        {QStringLiteral("nearneedle"), {13}},
        {QStringLiteral("zzz"), {}},
        {kAccent, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}},  // folds to nothing: everything
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), {}},
    };
}

// The number of clips the index lists (-1, with a failure, when it cannot be read).
inline qint64 indexRows(StoreDatabase& db) {
    auto s = db.prepare("SELECT count(*) FROM ClipRecordSearchText");
    const bool read = s.step();
    EXPECT_TRUE(read);
    return read ? s.int64(0) : -1;
}

// A store file holding the clips of clips(), which `age(db, ids)` then leaves
// as an earlier version would have left it; closed again when made.
struct EarlierStoreFile {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("Pelu.store"));
    QList<QUuid> ids;

    template <typename Age>
    explicit EarlierStoreFile(Age&& age) {
        auto container = ModelContainer::openFile(path);
        auto db = container->openConnection();
        ids = insertClips(*db);
        age(*db, ids);
    }
};

// The clip store over `container`, once its search index holds every clip
// (null, with a failure, when it never does).
inline std::shared_ptr<ClipRecordStorageService> storeWithCompleteIndex(
    const std::shared_ptr<ModelContainer>& container) {
    auto service = ClipRecordStorageService::create(container);
    const bool complete = pelutest::waitUntil([&] { return service->isSearchIndexComplete().result(); });
    EXPECT_TRUE(complete);
    return complete ? service : nullptr;
}

}  // namespace storesearch
