#include "Storage/ClipRecordSearchIndex.h"
#include "Storage/ClipRecordSearchLookup.h"
#include "Storage/ClipRecordTable.h"
#include "StoreTestSupport.h"
#include "Utils/ClipRecordSearchResultCache.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

namespace {

struct Clip {
    std::optional<QString> text;
    std::optional<QString> linkTitle;
    std::optional<QString> sourceApp;
    bool hidden = false;
};

// Clips of every kind of field, newest paste first in the order given.
const QList<Clip>& clips() {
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

QList<QUuid> insertClips(StoreDatabase& db, const std::optional<QUuid>& space = std::nullopt) {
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
void insertOlderClips(StoreDatabase& db, int count, int daysAgo, TextOf&& textOf) {
    db.transaction([&] {
        for (int i = 0; i < count; ++i) {
            ClipRecord r = ClipRecord::create(ClipRecordType::text);
            r.text = textOf(i);
            r.lastPasteAt = QDateTime::currentDateTimeUtc().addDays(-daysAgo);
            ClipRecordTable::insert(db, r);
        }
    });
}

QList<QUuid> idsOf(const QList<ClipRecord>& records) {
    QList<QUuid> ids;
    for (const ClipRecord& r : records) ids.append(r.id);
    return ids;
}

QList<QUuid> pick(const QList<QUuid>& ids, const QList<int>& indexes) {
    QList<QUuid> out;
    for (int i : indexes) out.append(ids[i]);
    return out;
}

const QString kAccent = QString(QChar(0x0301));

struct SearchCase {
    QString query;
    QList<int> expected;  // history hits, by index in clips()
};

QList<SearchCase> searchCases() {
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

}  // namespace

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

TEST(StoreSearchIndex, FollowsInsertsUpdatesAndDeletes) {
    StoreFixture f;
    auto db = f.container->openConnection();
    auto indexRows = [&] {
        auto s = db->prepare("SELECT count(*) FROM ClipRecordSearchText");
        return s.step() ? s.int64(0) : -1;
    };
    auto found = [&](const QString& query) { return idsOf(f.queries.searchHistory(query)); };

    const QUuid link = f.addText(QStringLiteral("https://example.com/x"));
    const QUuid text = f.addText(QStringLiteral("Grüße aus Köln"));
    EXPECT_EQ(found(QStringLiteral("GRÜ")), QList<QUuid>{text});
    EXPECT_EQ(found(QStringLiteral("koln")), QList<QUuid>{text});
    EXPECT_EQ(found(QStringLiteral("editor")), (QList<QUuid>{text, link}));

    // A link's title is written later.
    ClipRecordStorageService::LinkMetadataUpdate page;
    page.title = QStringLiteral("Ångström Units");
    ASSERT_TRUE(f.clips->updateRecordToLink(link, page).result());
    EXPECT_EQ(found(QStringLiteral("angstrom")), QList<QUuid>{link});
    page.title = QStringLiteral("Other");
    ASSERT_TRUE(f.clips->updateRecordToLink(link, page).result());
    EXPECT_TRUE(found(QStringLiteral("angstrom")).isEmpty());
    EXPECT_EQ(found(QStringLiteral("other")), QList<QUuid>{link});

    // A paste moves the clip up; the hits follow the history order.
    f.clips->incrementPasteStats(link).waitForFinished();
    EXPECT_EQ(found(QStringLiteral("editor")), (QList<QUuid>{link, text}));
    EXPECT_EQ(indexRows(), 2);

    ASSERT_TRUE(f.clips->deleteRecord(text, ClipRecordDeleteMode::permanent).result());
    EXPECT_TRUE(found(QStringLiteral("koln")).isEmpty());
    EXPECT_EQ(indexRows(), 1);
    f.clips->eraseHistory().waitForFinished();
    EXPECT_EQ(indexRows(), 0);
    EXPECT_TRUE(found(QStringLiteral("editor")).isEmpty());
}

TEST(StoreSearchIndex, AStoreWrittenBeforeTheIndexGetsItWithoutLosingClips) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Pelu.store"));
    QList<QUuid> ids;
    {
        auto container = ModelContainer::openFile(path);
        auto db = container->openConnection();
        ids = insertClips(*db);
        // Many more, so the background work takes several batches and a walk
        // of the list gives up on a rare text for the trigram table.
        insertOlderClips(*db, 2'500, 1, [](int i) { return QStringLiteral("filler %1").arg(i); });
        // As a store of the previous version holds it: no index.
        db->exec("DROP TABLE ClipRecordSearchText");
        db->exec("DELETE FROM PeluMetadata WHERE key = 'searchIndex'");
    }
    auto container = ModelContainer::openFile(path);
    ClipRecordQueries queries(container);
    const QList<ClipRecord> before = queries.history();
    ASSERT_EQ(before.size(), clips().size() - 1 + 2'500);
    {
        auto db = container->openConnection();
        EXPECT_FALSE(ClipRecordSearchIndex::isComplete(*db));
    }
    // Searching while the index is not filled yet finds the same.
    // (Texts that the fillers hold as well are left out.)
    const auto matchesFillers = [](const SearchCase& c) {
        return QStringLiteral("filler 0").contains(ClipRecordSearchResultCache::folded(c.query));
    };
    for (const SearchCase& c : searchCases()) {
        if (matchesFillers(c)) continue;
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(idsOf(queries.searchHistory(c.query)), pick(ids, c.expected));
    }

    {
        // A start that ended after one batch: the next one goes on from there.
        auto db = container->openConnection();
        std::optional<qint64> last;
        db->transaction([&] { last = ClipRecordTable::backfillSearchIndex(*db, -1, 100); });
        ASSERT_TRUE(last);
        EXPECT_EQ(ClipRecordSearchIndex::backfillProgress(*db), last);
        EXPECT_FALSE(ClipRecordSearchIndex::isComplete(*db));
    }
    auto service = ClipRecordStorageService::create(container);
    // A capture while the index is being filled is found as well.
    const QUuid added = service->addText(ClipRecordSource{QStringLiteral("Editor"), QString()}, QStringLiteral("fresh rösti"), false)
                            .result()
                            .value();
    ASSERT_TRUE(pelutest::waitUntil([&] { return service->isSearchIndexComplete().result(); }));
    for (const SearchCase& c : searchCases()) {
        if (matchesFillers(c)) continue;
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(idsOf(queries.searchHistory(c.query)), pick(ids, c.expected));
    }
    EXPECT_EQ(idsOf(queries.searchHistory(QStringLiteral("rosti"))), QList<QUuid>{added});
    const QList<ClipRecord> fillers = queries.searchHistory(QStringLiteral("filler 1"));
    EXPECT_EQ(fillers.size(), 1 + 10 + 100 + 1'000);
    EXPECT_EQ(idsOf(queries.searchHistory(QStringLiteral("filler 1"), 5, 3)), idsOf(fillers.mid(3, 5)));
    {
        auto db = container->openConnection();
        auto s = db->prepare("SELECT count(*) FROM ClipRecordSearchText");
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.int64(0), qint64(clips().size() + 2'500 + 1));
    }
    // Every clip as it was.
    QList<ClipRecord> after = queries.history();
    after.removeIf([&](const ClipRecord& r) { return r.id == added; });
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_EQ(after[i].linkTitle, before[i].linkTitle);
    }
    service.reset();
    // Opened again, the store is accepted and its index kept.
    container.reset();
    auto reopened = ModelContainer::openFile(path);
    auto db = reopened->openConnection();
    EXPECT_TRUE(ClipRecordSearchIndex::isComplete(*db));
}

TEST(StoreSearchIndex, ClipsWrittenWithoutTheIndexAreIndexedAtTheNextStart) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Pelu.store"));
    QList<QUuid> ids;
    {
        auto container = ModelContainer::openFile(path);
        auto db = container->openConnection();
        ids = insertClips(*db);
        // A version from before the index adds a clip and deletes one.
        db->exec("INSERT INTO ClipRecord(id, type, createdAt, lastPasteAt, pasteCount, text) "
                 "VALUES ('6F1C1F2E-0000-4000-8000-000000000001', 'text', 0, 9999999999999, 0, 'Written Élsewhere')");
        db->prepare("DELETE FROM ClipRecord WHERE id = ?").bind(1, ids[0]).run();
    }
    auto container = ModelContainer::openFile(path);
    auto service = ClipRecordStorageService::create(container);
    ClipRecordQueries queries(container);
    ASSERT_TRUE(pelutest::waitUntil([&] { return service->isSearchIndexComplete().result(); }));
    const QUuid written = QUuid::fromString(QStringLiteral("6F1C1F2E-0000-4000-8000-000000000001"));
    EXPECT_EQ(idsOf(queries.searchHistory(QStringLiteral("elsewhere"))), QList<QUuid>{written});
    EXPECT_TRUE(queries.searchHistory(QStringLiteral("creme")).isEmpty());
    EXPECT_EQ(idsOf(queries.searchHistory(QStringLiteral("resume"))), pick(ids, {1}));
    auto db = container->openConnection();
    auto entries = db->prepare("SELECT count(*) FROM ClipRecordSearchText");
    ASSERT_TRUE(entries.step());
    EXPECT_EQ(entries.int64(0), qint64(clips().size()));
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

namespace {

// The rowids that the trigram table names for one trigram (the folded form).
QList<qint64> namedFor(StoreDatabase& db, const QString& trigram) {
    auto s = db.prepare("SELECT rowid FROM ClipRecordSearchTrigrams WHERE ClipRecordSearchTrigrams MATCH ?");
    s.bind(1, QLatin1Char('"') + trigram + QLatin1Char('"'));
    QList<qint64> rowids;
    while (s.step()) rowids.append(s.int64(0));
    return rowids;
}

qint64 rowidOf(StoreDatabase& db, const QUuid& id) {
    auto s = db.prepare("SELECT rowid FROM ClipRecord WHERE id = ?");
    s.bind(1, id);
    return s.step() ? s.int64(0) : -1;
}

}  // namespace

// A store with more clips than a search walks, so that rare texts are looked
// up in the trigram table: it follows batches, updates, deletes and a rowid
// given out again, and every search finds what the in-memory search finds.
TEST(StoreSearchIndex, TheTrigramTableFollowsBatchesUpdatesAndDeletes) {
    auto container = ModelContainer::inMemory();
    auto db = container->openConnection();
    const QDateTime newest = QDateTime::currentDateTimeUtc();
    int added = 0;
    const auto add = [&](const QString& text, std::optional<QString> linkTitle = std::nullopt) {
        ClipRecord r = ClipRecord::create(ClipRecordType::text);
        r.text = text;
        r.linkTitle = std::move(linkTitle);
        r.sourceApp = QStringLiteral("Editor");
        r.lastPasteAt = newest.addSecs(++added);
        db->transaction([&] { ClipRecordTable::insert(*db, r); });
        return r;
    };
    const ClipRecord covered = add(QStringLiteral("Ångström units"), QStringLiteral("ÜBER title"));
    const ClipRecord gone = add(QStringLiteral("vanishing quokka"));
    db->transaction([&] {
        for (int i = 0; i < int(ClipRecordSearchLookup::scanBudget) + 300; ++i) {
            ClipRecord r = ClipRecord::create(ClipRecordType::text);
            r.text = QStringLiteral("filler %1").arg(i);
            r.lastPasteAt = newest.addSecs(++added);
            ClipRecordTable::insert(*db, r);
        }
    });
    const auto check = [&](const QList<QString>& queries) {
        const QList<ClipRecord> history = ClipRecordTable::history(*db, -1, 0, ClipRecordTable::Texts::prefix);
        for (const QString& query : queries) {
            SCOPED_TRACE(query.toStdString());
            ClipRecordSearchResultCache reference;
            const QList<QUuid> expected = idsOf(reference.records(query, history));
            EXPECT_EQ(idsOf(ClipRecordTable::searchHistory(*db, query)), expected);
            EXPECT_EQ(idsOf(ClipRecordTable::searchHistory(*db, query, 2)), expected.mid(0, 2));
        }
    };
    ASSERT_EQ(namedFor(*db, QStringLiteral("ngs")), QList<qint64>{rowidOf(*db, covered.id)});
    check({QStringLiteral("angstrom"), QStringLiteral("uber"), QStringLiteral("quokka"), QStringLiteral("q"),
           QStringLiteral("ök"), QStringLiteral("kk")});

    // An update of a clip in the table takes its old trigrams out.
    ClipRecord changed = covered;
    changed.text = QStringLiteral("Other words");
    changed.linkTitle = std::nullopt;
    db->transaction([&] { ClipRecordTable::update(*db, changed); });
    EXPECT_TRUE(namedFor(*db, QStringLiteral("ngs")).isEmpty());
    EXPECT_TRUE(namedFor(*db, QStringLiteral("ber")).isEmpty());
    EXPECT_EQ(namedFor(*db, QStringLiteral("oth")), QList<qint64>{rowidOf(*db, covered.id)});
    // So does a delete.
    db->transaction([&] { ClipRecordTable::remove(*db, gone.id); });
    EXPECT_TRUE(namedFor(*db, QStringLiteral("quo")).isEmpty());
    check({QStringLiteral("angstrom"), QStringLiteral("other"), QStringLiteral("quokka"), QStringLiteral("q"),
           QStringLiteral("th"), QStringLiteral("ü")});

    // A new clip waits for the next batch and is found meanwhile; changed and
    // deleted before it, it leaves nothing behind.
    db->transaction([&] { ClipRecordSearchIndex::indexPending(*db); });
    const ClipRecord waiting = add(QStringLiteral("zebra crossing"));
    const ClipRecord dropped = add(QStringLiteral("yak shaving"));
    EXPECT_TRUE(namedFor(*db, QStringLiteral("zeb")).isEmpty());
    check({QStringLiteral("zebra"), QStringLiteral("yak"), QStringLiteral("z"), QStringLiteral("ya")});
    ClipRecord renamed = waiting;
    renamed.text = QStringLiteral("zebu crossing");
    db->transaction([&] { ClipRecordTable::update(*db, renamed); });
    db->transaction([&] { ClipRecordTable::remove(*db, dropped.id); });
    check({QStringLiteral("zebra"), QStringLiteral("zebu"), QStringLiteral("yak"), QStringLiteral("y")});
    // A batch later it is in the table, as it is now.
    for (int i = 0; i < int(ClipRecordSearchIndex::pendingBatch); ++i) add(QStringLiteral("more %1").arg(i));
    EXPECT_EQ(namedFor(*db, QStringLiteral("ebu")), QList<qint64>{rowidOf(*db, waiting.id)});
    EXPECT_TRUE(namedFor(*db, QStringLiteral("ebr")).isEmpty());
    EXPECT_TRUE(namedFor(*db, QStringLiteral("yak")).isEmpty());
    check({QStringLiteral("zebra"), QStringLiteral("zebu"), QStringLiteral("yak"), QStringLiteral("more 6")});

    // The newest clip deleted, its rowid is given out again: below the batches,
    // the clip goes into the table at once.
    db->transaction([&] { ClipRecordSearchIndex::indexPending(*db); });
    QUuid newestID;
    {
        auto s = db->prepare("SELECT id FROM ClipRecord ORDER BY rowid DESC LIMIT 1");
        ASSERT_TRUE(s.step());
        newestID = s.uuid(0);
    }
    const qint64 reused = rowidOf(*db, newestID);
    ASSERT_FALSE(namedFor(*db, QStringLiteral("mor")).isEmpty());
    db->transaction([&] { ClipRecordTable::remove(*db, newestID); });
    const ClipRecord again = add(QStringLiteral("wombat burrow"));
    ASSERT_EQ(rowidOf(*db, again.id), reused);
    EXPECT_EQ(namedFor(*db, QStringLiteral("wom")), QList<qint64>{reused});
    // A long text goes into the table at once, with the clips waiting before it.
    const ClipRecord small = add(QStringLiteral("small ibex"));
    const ClipRecord large = add(QStringLiteral("large ") + QString(int(ClipRecordSearchIndex::pendingSize), QLatin1Char('x')));
    EXPECT_EQ(namedFor(*db, QStringLiteral("ibe")), QList<qint64>{rowidOf(*db, small.id)});
    EXPECT_EQ(namedFor(*db, QStringLiteral("rge")), QList<qint64>{rowidOf(*db, large.id)});
    check({QStringLiteral("wombat"), QStringLiteral("ibex"), QStringLiteral("large x"), QStringLiteral("more 63"),
           QStringLiteral("w"), QStringLiteral("xx")});

    // Every table of the store reads with a plain SELECT *, as any SQLite
    // client reading the whole store does (a contentless table refuses it).
    QStringList tables;
    for (auto s = db->prepare("SELECT name FROM sqlite_master WHERE type = 'table'"); s.step();) {
        tables << s.text(0);
    }
    ASSERT_TRUE(tables.contains(QStringLiteral("ClipRecordSearchTrigrams")));
    for (const QString& table : tables) {
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\"").arg(table).toUtf8();
        EXPECT_NO_THROW(db->prepare(sql.constData()).run()) << table.toStdString();
    }
}

// The part of a long text that the index holds is what a list row reads, when
// the cut falls within a character of two, three or four bytes.
TEST(StoreSearchIndex, HoldsTheFirstPartOfALongTextAsAListRowReadsIt) {
    auto container = ModelContainer::inMemory();
    auto db = container->openConnection();
    const qsizetype n = ClipRecordTable::prefixTextBytes;
    const QString texts[] = {
        QString(n + 5, QLatin1Char('a')),
        QString(n - 1, QLatin1Char('a')) + QStringLiteral("é tail"),
        QString(n - 1, QLatin1Char('a')) + QStringLiteral("🙂 tail"),
        QString(n - 2, QLatin1Char('a')) + QStringLiteral("🙂 tail"),
        QString(n / 2, QChar(0x00E9)) + QStringLiteral("tail"),
        QString(n / 3 + 1, QChar(0x65E5)),
        QString(n / 4, QLatin1Char('a')) + QString(n / 2, QChar(0x00E9)),
    };
    for (const QString& text : texts) {
        ClipRecord r = ClipRecord::create(ClipRecordType::text);
        r.text = text;
        db->transaction([&] { ClipRecordTable::insert(*db, r); });
        const std::optional<ClipRecord> row =
            ClipRecordTable::fetch(*db, r.id, ClipRecordTable::Detail::listRow, ClipRecordTable::Texts::prefix);
        ASSERT_TRUE(row);
        const QString indexed = ClipRecordSearchIndex::indexedText(text);
        EXPECT_EQ(indexed.size(), row->text->size());
        EXPECT_TRUE(indexed == row->text) << "a text of " << text.size() << " units";
    }
}

// A store whose index is the earlier full-text table that held the folded
// texts itself (ClipRecordSearchText) gets the index anew and is filled again.
TEST(StoreSearchIndex, AStoreWithTheEarlierFullTextTableGetsTheIndexAnew) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Pelu.store"));
    QList<QUuid> ids;
    {
        auto container = ModelContainer::openFile(path);
        auto db = container->openConnection();
        ids = insertClips(*db);
        // Older clips (of digits, which no search text holds), enough that the
        // earlier table is emptied in several steps.
        insertOlderClips(*db, 4'500, 2, [](int i) { return QString::number(qint64(i) * 7'919); });
        db->exec("DROP TABLE ClipRecordSearchText");
        db->exec("DROP TABLE ClipRecordSearchTrigrams");
        db->exec("DELETE FROM PeluMetadata WHERE key = 'searchTrigramsTo'");
        db->exec("CREATE VIRTUAL TABLE ClipRecordSearchText USING fts5(text, linkTitle, sourceApp, "
                 "tokenize = 'trigram case_sensitive 1', columnsize = 0)");
        db->exec("INSERT INTO ClipRecordSearchText(rowid, text, linkTitle, sourceApp) "
                 "SELECT rowid, lower(text), lower(linkTitle), lower(sourceApp) FROM ClipRecord");
    }
    const auto tableExists = [](StoreDatabase& db, const char* name) {
        auto s = db.prepare("SELECT count(*) FROM sqlite_master WHERE name = ?");
        s.bind(1, QString::fromLatin1(name));
        return s.step() && s.int64(0) > 0;
    };
    auto container = ModelContainer::openFile(path);
    {
        // The earlier table is put aside, not dropped while the store opens.
        auto db = container->openConnection();
        EXPECT_FALSE(ClipRecordSearchIndex::isComplete(*db));
        EXPECT_FALSE(tableExists(*db, "ClipRecordSearchText_content"));
        EXPECT_TRUE(tableExists(*db, "ClipRecordSearchTextEarlier"));
    }
    auto service = ClipRecordStorageService::create(container);
    ClipRecordQueries queries(container);
    ASSERT_TRUE(pelutest::waitUntil([&] { return service->isSearchIndexComplete().result(); }));
    for (const SearchCase& c : searchCases()) {
        // (A text that folds to nothing lists the older clips as well.)
        if (ClipRecordSearchResultCache::folded(c.query).isEmpty()) continue;
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(idsOf(queries.searchHistory(c.query)), pick(ids, c.expected));
    }
    auto db = container->openConnection();
    auto entries = db->prepare("SELECT count(*) FROM ClipRecordSearchText");
    ASSERT_TRUE(entries.step());
    EXPECT_EQ(entries.int64(0), qint64(clips().size() + 4'500));
    // Filled, the index has no earlier table left.
    for (const char* name : {"ClipRecordSearchTextEarlier", "ClipRecordSearchTextEarlier_content",
                             "ClipRecordSearchTextEarlier_data", "ClipRecordSearchTextEarlier_idx"}) {
        EXPECT_FALSE(tableExists(*db, name)) << name;
    }
}
