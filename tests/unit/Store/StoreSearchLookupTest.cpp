#include "Storage/Clips/ClipRecordSearchIndex.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "StoreSearchTestSupport.h"
#include "StoreTestSupport.h"
#include "Utils/ClipRecordSearchResultCache.h"

#include <gtest/gtest.h>

// What a search of the index finds, and in which order.

using namespace storesearch;

TEST(StoreSearchIndex, FindsWhatTheListSearchFindsInHistoryOrder) {
    auto container = ModelContainer::inMemory();
    auto db = container->openConnection();
    const QList<QUuid> ids = insertClips(*db);
    ASSERT_TRUE(ClipRecordSearchIndex::isComplete(*db));
    const QList<ClipRecord> history = ClipRecordTable::history(*db, -1, 0, ClipRecordTable::Texts::prefix);
    for (const SearchCase& c : searchCases()) {
        SCOPED_TRACE(c.query.toStdString());
        const QList<QUuid> found = idsOf(ClipRecordTable::searchHistory(*db, c.query));
        EXPECT_EQ(found, pick(ids, c.expected));
        // The same hits, in the same order, as the in-memory search over the listed clips.
        ClipRecordSearchResultCache reference;
        EXPECT_EQ(found, idsOf(reference.records(c.query, history)));
    }
    // Pages of the hits.
    EXPECT_EQ(idsOf(ClipRecordTable::searchHistory(*db, QStringLiteral("e"), 3, 2)), pick(ids, {2, 3, 5}));
    EXPECT_EQ(idsOf(ClipRecordTable::searchHistory(*db, QStringLiteral("ee"), 1)), pick(ids, {0}));
}

TEST(StoreSearchIndex, SearchesASpaceNewestPasteFirst) {
    StoreFixture f;
    const QUuid space = f.createSpace(QStringLiteral("Saved"));
    auto db = f.container->openConnection();
    const QList<QUuid> ids = insertClips(*db, space);
    // Not searching: the space's own order (newest added first).
    QList<QUuid> spaceOrder = ids;
    std::reverse(spaceOrder.begin(), spaceOrder.end());
    EXPECT_EQ(f.spaceIds(space), spaceOrder);
    for (const SearchCase& c : searchCases()) {
        SCOPED_TRACE(c.query.toStdString());
        QList<int> expected = c.expected;
        // A space also lists clips hidden from the history.
        const QString folded = ClipRecordSearchResultCache::folded(c.query);
        if (!folded.contains(QChar(0)) && ClipRecordSearchResultCache::folded(*clips()[9].text).contains(folded)) {
            expected.append(9);
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(idsOf(f.queries.searchSpace(space, c.query)), pick(ids, expected));
    }
    EXPECT_TRUE(f.queries.searchSpace(QUuid::createUuid(), QStringLiteral("creme")).isEmpty());
}

// Characters that SQLite's trigram tokenizer reads otherwise than the list
// search compares them: it stops a text at U+0000 and reads U+FFFE and U+FFFF
// as U+FFFD. Clips behind enough newer ones that a search does not find them by
// walking the list are found (or not) as the in-memory search finds them.
TEST(StoreSearchIndex, RareTextsAfterANullCharacterOrWithNoncharactersAreFoundAsTheListFindsThem) {
    auto container = ModelContainer::inMemory();
    auto db = container->openConnection();
    const QDateTime newest = QDateTime::currentDateTimeUtc();
    const QString texts[] = {
        QStringLiteral("before") + QChar(0) + QStringLiteral("after the stop"),
        QStringLiteral("x") + QChar(0xFFFF) + QStringLiteral("y one"),
        QStringLiteral("x") + QChar(0xFFFD) + QStringLiteral("y two"),
        QStringLiteral("q") + QChar(0) + QStringLiteral("k"),
        QStringLiteral("mood 🙂 fine"),
    };
    QList<QUuid> ids;
    db->transaction([&] {
        for (const QString& text : texts) {
            ClipRecord r = ClipRecord::create(ClipRecordType::text);
            r.text = text;
            r.lastPasteAt = newest.addDays(-1).addSecs(-60 * ids.size());
            ClipRecordTable::insert(*db, r);
            ids.append(r.id);
        }
        for (int i = 0; i < 2'500; ++i) {
            ClipRecord r = ClipRecord::create(ClipRecordType::text);
            r.text = QStringLiteral("filler %1").arg(i);
            r.lastPasteAt = newest.addSecs(-i);
            ClipRecordTable::insert(*db, r);
        }
    });
    const QList<ClipRecord> history = ClipRecordTable::history(*db, -1, 0, ClipRecordTable::Texts::prefix);
    const QList<std::pair<QString, QList<int>>> cases = {
        {QStringLiteral("after"), {0}},
        {QStringLiteral("the stop"), {0}},
        {QStringLiteral("x") + QChar(0xFFFF) + QStringLiteral("y"), {1}},
        {QStringLiteral("x") + QChar(0xFFFD) + QStringLiteral("y"), {2}},
        {QChar(0xFFFF) + QStringLiteral("y"), {1}},
        {QStringLiteral("k"), {3}},
        {QStringLiteral("qk"), {}},
        // Half an emoji: looked up by the whole part of the text, or in every clip.
        {QStringLiteral("mood ") + QChar(0xD83D), {4}},
        {QChar(0xDE42) + QStringLiteral(" fine"), {4}},
        {QString(QChar(0xD83D)), {4}},
        {QStringLiteral("mood ") + QChar(0xD83C), {}},
    };
    for (const auto& [query, expected] : cases) {
        SCOPED_TRACE(query.toStdString());
        const QList<QUuid> found = idsOf(ClipRecordTable::searchHistory(*db, query));
        EXPECT_EQ(found, pick(ids, expected));
        ClipRecordSearchResultCache reference;
        EXPECT_EQ(found, idsOf(reference.records(query, history)));
        // The first page alone.
        EXPECT_EQ(idsOf(ClipRecordTable::searchHistory(*db, query, 121)), pick(ids, expected));
    }
}
