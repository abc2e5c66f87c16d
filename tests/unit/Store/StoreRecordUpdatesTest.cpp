#include "Storage/Clips/ClipRecordTable.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Notes, in the store itself, every statement that writes a clip's text
// (whatever connection runs it).
void noteTextWrites(ModelContainer& container) {
    container.openConnection()->exec(
        "CREATE TABLE TextWrites(record TEXT);"
        "CREATE TRIGGER noteTextWrite AFTER UPDATE OF text ON ClipRecord "
        "BEGIN INSERT INTO TextWrites VALUES (NEW.id); END");
}

qint64 textWrites(ModelContainer& container) {
    auto db = container.openConnection(StoreDatabase::Mode::ReadOnly);
    auto s = db->prepare("SELECT count(*) FROM TextWrites");
    return s.step() ? s.int64(0) : -1;
}

qint64 storedTextBytes(ModelContainer& container, const QUuid& id) {
    auto db = container.openConnection(StoreDatabase::Mode::ReadOnly);
    auto s = db->prepare("SELECT length(CAST(text AS BLOB)) FROM ClipRecord WHERE id = ?");
    s.bind(1, id);
    return s.step() ? s.int64(0) : -1;
}

}  // namespace

// Every update of a clip writes its own columns only: a clip is enriched,
// converted, filed and hidden without its text being written again, and each
// change keeps the others.
TEST(StoreRecordUpdates, UpdatesWriteOnlyTheirOwnColumns) {
    StoreFixture f;
    noteTextWrites(*f.container);
    const QUuid space = f.createSpace(QStringLiteral("Work"));
    // Longer than the part of a text that lists read.
    const QString text = QStringLiteral("https://example.com/ ").repeated(10'000);
    const QUuid id = f.addText(text);

    struct Step {
        const char* name;
        std::function<void()> run;
        std::function<void(const ClipRecord&)> check;
    };
    const QByteArray preview("preview bytes");
    const std::vector<Step> steps = {
        {"paste", [&] { f.clips->incrementPasteStats(id).waitForFinished(); },
         [](const ClipRecord& r) { EXPECT_EQ(r.pasteCount, 1); }},
        {"move into a space", [&] { f.spaces.moveRecordToSpace(id, space).waitForFinished(); },
         [&](const ClipRecord& r) {
             EXPECT_EQ(r.space, space);
             EXPECT_TRUE(r.spaceAddedAt);
         }},
        {"link enrichment",
         [&] {
             ASSERT_TRUE(f.clips->updateRecordToLink(id, {QStringLiteral("Title"), preview, std::nullopt}).result());
         },
         [&](const ClipRecord& r) {
             EXPECT_EQ(r.type, ClipRecordType::link);
             EXPECT_EQ(r.linkTitle, QStringLiteral("Title"));
             EXPECT_EQ(r.linkImage, preview);
             EXPECT_EQ(r.space, space);
             EXPECT_EQ(r.pasteCount, 1);
         }},
        {"hide from the history",
         [&] { ASSERT_TRUE(f.clips->deleteRecord(id, ClipRecordDeleteMode::history).result()); },
         [&](const ClipRecord& r) {
             EXPECT_TRUE(r.isHiddenInHistory());
             EXPECT_EQ(r.linkTitle, QStringLiteral("Title"));
         }},
        {"rich text",
         [&] {
             ASSERT_TRUE(f.clips->updateRecordToRichText(id, QStringLiteral("{\\rtf1 x}"), RichTextFormat::rtf).result());
         },
         [](const ClipRecord& r) { EXPECT_EQ(r.type, ClipRecordType::richText); }},
        {"colour", [&] { ASSERT_TRUE(f.clips->updateRecordToColor(id, QStringLiteral("rgba(1, 2, 3, 1.0)")).result()); },
         [](const ClipRecord& r) {
             EXPECT_EQ(r.type, ClipRecordType::color);
             EXPECT_EQ(r.richTextFormat, RichTextFormat::rtf);
         }},
        {"out of the space", [&] { f.spaces.removeRecordFromSpace(id).waitForFinished(); },
         [](const ClipRecord& r) {
             EXPECT_FALSE(r.space);
             EXPECT_FALSE(r.isHiddenInHistory());  // back in the history
             EXPECT_EQ(r.pasteCount, 1);
             EXPECT_EQ(r.renderRevisionValue(), 3);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_EQ(textWrites(*f.container), 0);
        const ClipRecord r = f.record(id);
        EXPECT_EQ(r.text, text);
        step.check(r);
    }
    // The title is found by a search, the text's words still too.
    EXPECT_EQ(f.queries.searchHistory(QStringLiteral("title")).size(), 1);
    EXPECT_EQ(f.queries.searchHistory(QStringLiteral("example.com")).size(), 1);
}

// Pasting a clip of 60 MB reads and writes nothing of its text.
TEST(StoreRecordUpdates, PastingAHugeClipLeavesItsTextAlone) {
    StoreFixture f;
    noteTextWrites(*f.container);
    constexpr qint64 size = 60 * 1024 * 1024;
    ClipRecord big = ClipRecord::create(ClipRecordType::text);
    big.text = QString(size, QLatin1Char('x'));
    big.textCount = size;
    {
        auto db = f.container->openConnection();
        db->transaction([&] { ClipRecordTable::insert(*db, big); });
    }
    big.text.reset();
    f.clips->incrementPasteStats(big.id).waitForFinished();
    EXPECT_EQ(textWrites(*f.container), 0);
    EXPECT_EQ(storedTextBytes(*f.container, big.id), size);
    auto db = f.container->openConnection(StoreDatabase::Mode::ReadOnly);
    EXPECT_EQ(ClipRecordTable::fetch(*db, big.id, ClipRecordTable::Detail::listRow, ClipRecordTable::Texts::prefix)->pasteCount, 1);
}

// The link enrichment (clip store) and a move into a space (space store) of
// one clip, run at the same moment on their two threads, both stay: neither
// writes back what it read before the other committed.
TEST(StoreRecordUpdates, AnEnrichmentAndAMoveOfOneClipAtOnceKeepBoth) {
    StoreFixture f;
    const QUuid space = f.createSpace(QStringLiteral("Work"));
    auto gate = f.container->openConnection();
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const QUuid id = f.addText(QStringLiteral("https://example.com/%1").arg(round));
        // Both start while the store is held, so that they run side by side
        // once it is let go.
        gate->exec("BEGIN IMMEDIATE");
        QFuture<bool> link = f.clips->updateRecordToLink(id, {QStringLiteral("Example"), std::nullopt, std::nullopt});
        QFuture<void> move = f.spaces.moveRecordToSpace(id, space);
        QFuture<void> paste = f.clips->incrementPasteStats(id);
        gate->exec("COMMIT");
        EXPECT_TRUE(link.result());
        move.waitForFinished();
        paste.waitForFinished();
        const ClipRecord r = f.record(id);
        ASSERT_EQ(r.space, space);
        ASSERT_EQ(r.type, ClipRecordType::link);
        ASSERT_EQ(r.linkTitle, QStringLiteral("Example"));
        ASSERT_EQ(r.pasteCount, 1);
    }
}
