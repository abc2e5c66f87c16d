#include "Storage/ClipRecordSearchIndex.h"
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
        db->transaction([&] {
            for (int i = 0; i < 2'500; ++i) {
                ClipRecord r = ClipRecord::create(ClipRecordType::text);
                r.text = QStringLiteral("filler %1").arg(i);
                r.lastPasteAt = QDateTime::currentDateTimeUtc().addDays(-1);
                ClipRecordTable::insert(*db, r);
            }
        });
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
