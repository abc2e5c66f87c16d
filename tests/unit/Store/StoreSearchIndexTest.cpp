#include "Storage/Clips/ClipRecordSearchIndex.h"
#include "Storage/Clips/ClipRecordSearchLookup.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "StoreSearchTestSupport.h"
#include "StoreTestSupport.h"
#include "Utils/ClipRecordSearchResultCache.h"

#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

// How the search index follows the store: captures, changes and deletes, the
// filling of a store written before it, its trigram batches and its text.

using namespace storesearch;

TEST(StoreSearchIndex, FollowsInsertsUpdatesAndDeletes) {
    StoreFixture f;
    auto db = f.container->openConnection();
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

    // A paste moves the clip up; the hits follow the history order. (Paste
    // times are whole milliseconds: the paste waits for a later one than the
    // text's, or the two would tie.)
    const QDateTime textPasted = f.record(text).lastPasteAt;
    ASSERT_TRUE(pelutest::waitUntil([&] { return QDateTime::currentDateTimeUtc() > textPasted; }));
    f.clips->incrementPasteStats(link).waitForFinished();
    EXPECT_EQ(found(QStringLiteral("editor")), (QList<QUuid>{link, text}));
    EXPECT_EQ(indexRows(*db), 2);

    ASSERT_TRUE(f.clips->deleteRecord(text, ClipRecordDeleteMode::permanent).result());
    EXPECT_TRUE(found(QStringLiteral("koln")).isEmpty());
    EXPECT_EQ(indexRows(*db), 1);
    f.clips->eraseHistory().waitForFinished();
    EXPECT_EQ(indexRows(*db), 0);
    EXPECT_TRUE(found(QStringLiteral("editor")).isEmpty());
}

TEST(StoreSearchIndex, AStoreWrittenBeforeTheIndexGetsItWithoutLosingClips) {
    const EarlierStoreFile earlier([](StoreDatabase& db, const QList<QUuid>&) {
        // Many more, so the background work takes several batches and a walk
        // of the list gives up on a rare text for the trigram table.
        insertOlderClips(db, 2'500, 1, [](int i) { return QStringLiteral("filler %1").arg(i); });
        // As a store of the previous version holds it: no index.
        db.exec("DROP TABLE ClipRecordSearchText");
        db.exec("DELETE FROM PeluMetadata WHERE key = 'searchIndex'");
    });
    const QList<QUuid>& ids = earlier.ids;
    auto container = ModelContainer::openFile(earlier.path);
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
    EXPECT_EQ(indexRows(*container->openConnection()), qint64(clips().size() + 2'500 + 1));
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
    auto reopened = ModelContainer::openFile(earlier.path);
    auto db = reopened->openConnection();
    EXPECT_TRUE(ClipRecordSearchIndex::isComplete(*db));
}

TEST(StoreSearchIndex, ClipsWrittenWithoutTheIndexAreIndexedAtTheNextStart) {
    const EarlierStoreFile earlier([](StoreDatabase& db, const QList<QUuid>& ids) {
        // A version from before the index adds a clip and deletes one.
        db.exec("INSERT INTO ClipRecord(id, type, createdAt, lastPasteAt, pasteCount, text) "
                "VALUES ('6F1C1F2E-0000-4000-8000-000000000001', 'text', 0, 9999999999999, 0, 'Written Élsewhere')");
        db.prepare("DELETE FROM ClipRecord WHERE id = ?").bind(1, ids[0]).run();
    });
    const QList<QUuid>& ids = earlier.ids;
    auto container = ModelContainer::openFile(earlier.path);
    auto service = storeWithCompleteIndex(container);
    ASSERT_TRUE(service);
    ClipRecordQueries queries(container);
    const QUuid written = QUuid::fromString(QStringLiteral("6F1C1F2E-0000-4000-8000-000000000001"));
    EXPECT_EQ(idsOf(queries.searchHistory(QStringLiteral("elsewhere"))), QList<QUuid>{written});
    EXPECT_TRUE(queries.searchHistory(QStringLiteral("creme")).isEmpty());
    EXPECT_EQ(idsOf(queries.searchHistory(QStringLiteral("resume"))), pick(ids, {1}));
    EXPECT_EQ(indexRows(*container->openConnection()), qint64(clips().size()));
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

    // A new link title of a clip in the table takes the old title's trigrams out.
    const auto retitle = [&](const ClipRecord& clip, const QString& title) {
        db->transaction([&] { ClipRecordTable::setLink(*db, clip.id, title, std::nullopt, std::nullopt); });
    };
    retitle(covered, QStringLiteral("Other words"));
    EXPECT_EQ(namedFor(*db, QStringLiteral("ngs")), QList<qint64>{rowidOf(*db, covered.id)});  // the text stays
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
    const ClipRecord waiting = add(QStringLiteral("https://example.org/"), QStringLiteral("zebra crossing"));
    const ClipRecord dropped = add(QStringLiteral("yak shaving"));
    EXPECT_TRUE(namedFor(*db, QStringLiteral("zeb")).isEmpty());
    check({QStringLiteral("zebra"), QStringLiteral("yak"), QStringLiteral("z"), QStringLiteral("ya")});
    retitle(waiting, QStringLiteral("zebu crossing"));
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
    const EarlierStoreFile earlier([](StoreDatabase& db, const QList<QUuid>&) {
        // Older clips (of digits, which no search text holds), enough that the
        // earlier table is emptied in several steps.
        insertOlderClips(db, 4'500, 2, [](int i) { return QString::number(qint64(i) * 7'919); });
        db.exec("DROP TABLE ClipRecordSearchText");
        db.exec("DROP TABLE ClipRecordSearchTrigrams");
        db.exec("DELETE FROM PeluMetadata WHERE key = 'searchTrigramsTo'");
        db.exec("CREATE VIRTUAL TABLE ClipRecordSearchText USING fts5(text, linkTitle, sourceApp, "
                "tokenize = 'trigram case_sensitive 1', columnsize = 0)");
        db.exec("INSERT INTO ClipRecordSearchText(rowid, text, linkTitle, sourceApp) "
                "SELECT rowid, lower(text), lower(linkTitle), lower(sourceApp) FROM ClipRecord");
    });
    const QList<QUuid>& ids = earlier.ids;
    const auto tableExists = [](StoreDatabase& db, const char* name) {
        auto s = db.prepare("SELECT count(*) FROM sqlite_master WHERE name = ?");
        s.bind(1, QString::fromLatin1(name));
        return s.step() && s.int64(0) > 0;
    };
    auto container = ModelContainer::openFile(earlier.path);
    {
        // The earlier table is put aside, not dropped while the store opens.
        auto db = container->openConnection();
        EXPECT_FALSE(ClipRecordSearchIndex::isComplete(*db));
        EXPECT_FALSE(tableExists(*db, "ClipRecordSearchText_content"));
        EXPECT_TRUE(tableExists(*db, "ClipRecordSearchTextEarlier"));
    }
    auto service = storeWithCompleteIndex(container);
    ASSERT_TRUE(service);
    ClipRecordQueries queries(container);
    for (const SearchCase& c : searchCases()) {
        // (A text that folds to nothing lists the older clips as well.)
        if (ClipRecordSearchResultCache::folded(c.query).isEmpty()) continue;
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(idsOf(queries.searchHistory(c.query)), pick(ids, c.expected));
    }
    auto db = container->openConnection();
    EXPECT_EQ(indexRows(*db), qint64(clips().size() + 4'500));
    // Filled, the index has no earlier table left.
    for (const char* name : {"ClipRecordSearchTextEarlier", "ClipRecordSearchTextEarlier_content",
                             "ClipRecordSearchTextEarlier_data", "ClipRecordSearchTextEarlier_idx"}) {
        EXPECT_FALSE(tableExists(*db, name)) << name;
    }
}
