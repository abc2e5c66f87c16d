#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ModelContainer.h"
#include "Utils/Text/TextExcerpt.h"
#include "support/Reads.h"

#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// A store file holding one huge text clip (with a rich text as long) and one short one.
struct LongTextStore {
    QTemporaryDir dir;
    std::shared_ptr<ModelContainer> container = ModelContainer::openFile(dir.filePath(QStringLiteral("Pelu.store")));
    ClipRecordQueries queries{container};
    QString hugeText;
    QUuid hugeID;
    QUuid shortID;

    explicit LongTextStore(qsizetype characters) {
        // Three-byte characters, so the prefix ends inside one unless it is cut well.
        hugeText = QString(characters, QChar(0x20AC));
        hugeText[0] = u'A';
        ClipRecord huge = ClipRecord::create(ClipRecordType::richText);
        huge.text = hugeText;
        huge.textCount = characters;
        huge.richText = QStringLiteral("<p>") + hugeText + QStringLiteral("</p>");
        huge.richTextFormat = RichTextFormat::html;
        hugeID = huge.id;
        ClipRecord small = ClipRecord::create(ClipRecordType::text);
        small.text = QStringLiteral("short");
        shortID = small.id;
        auto db = container->openConnection();
        db->transaction([&] {
            ClipRecordTable::insert(*db, huge);
            ClipRecordTable::insert(*db, small);
        });
    }
};

qint64 sqliteMemoryPeakFromNow() {
    sqlite3_int64 current = 0;
    sqlite3_int64 peak = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &peak, 1);
    return current;
}

qint64 sqliteMemoryPeak() {
    sqlite3_int64 current = 0;
    sqlite3_int64 peak = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &peak, 0);
    return peak;
}

}  // namespace

// Lists, cards and search read the first part of a long text; that part is a
// whole number of characters, and the full text is there for pasting.
TEST(StoreLongText, ListsReadOnlyTheFirstPartAndTheWholeTextStaysForPaste) {
    LongTextStore store(10 * 1000 * 1000);  // 30 MB in UTF-8

    const qint64 before = sqliteMemoryPeakFromNow();
    const QList<ClipRecord> rows = store.queries.history();
    const std::optional<ClipRecord> row = store.queries.recordRow(store.hugeID);
    const std::optional<ClipRecord> preview = store.queries.preview(store.hugeID);
    EXPECT_LT(sqliteMemoryPeak() - before, 8 * 1024 * 1024) << "a list read loaded the whole text";

    ASSERT_EQ(rows.size(), 2);
    for (const ClipRecord& listed : {rows[1], pelutest::readOrFail(row, QStringLiteral("row")), pelutest::readOrFail(preview, QStringLiteral("preview"))}) {
        ASSERT_EQ(listed.id, store.hugeID);
        EXPECT_TRUE(listed.textIsPrefix);
        ASSERT_TRUE(listed.text && listed.richText);
        EXPECT_LE(listed.text->toUtf8().size(), ClipRecordTable::prefixTextBytes);
        EXPECT_GT(listed.text->size(), ClipRecordTable::prefixTextBytes / 3 - 2);
        EXPECT_TRUE(store.hugeText.startsWith(*listed.text)) << "cut inside a character";
        EXPECT_TRUE(listed.richText->startsWith(QStringLiteral("<p>A") + QChar(0x20AC)));
        EXPECT_EQ(listed.textCount, 10 * 1000 * 1000);
    }
    EXPECT_TRUE(pelutest::readOrFail(preview, QStringLiteral("preview")).blobsLoaded);
    EXPECT_FALSE(rows[0].textIsPrefix);
    EXPECT_EQ(rows[0].text, QStringLiteral("short"));

    const std::optional<ClipRecord> whole = store.queries.record(store.hugeID);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->textIsPrefix);
    EXPECT_EQ(whole->text, store.hugeText);
}

// Texts at and around the size of the first part, and absent texts.
TEST(StoreLongText, TextsUpToTheLimitAreReadWhole) {
    const qint64 limit = ClipRecordTable::prefixTextBytes;
    struct Case {
        QString text;
        bool cut;
    };
    const QList<Case> cases = {
        {QString(limit, u'a'), false},
        {QString(limit + 1, u'a'), true},
        {QString(limit - 1, u'a') + QChar(0x00E9), true},  // the two-byte é does not fit
        {QString(), false},
    };
    auto container = ModelContainer::inMemory();
    ClipRecordQueries queries(container);
    auto db = container->openConnection();
    for (const Case& c : cases) {
        ClipRecord record = ClipRecord::create(ClipRecordType::text);
        record.text = c.text;
        db->transaction([&] { ClipRecordTable::insert(*db, record); });
        const ClipRecord row = pelutest::storedRow(queries, record.id);
        EXPECT_EQ(row.textIsPrefix, c.cut) << c.text.size();
        EXPECT_EQ(pelutest::readOrFail(row.text, QStringLiteral("text of the row")), c.cut ? c.text.left(c.text.size() - 1) : c.text) << c.text.size();
        EXPECT_FALSE(row.richText.has_value());
    }
}

// The detail views read as much of a long text as they can show, never all of
// it; the whole text is read on another thread, with a connection of its own.
TEST(StoreLongText, TheDetailReadsWhatItShowsAndTheWholeTextIsReadOnAWorker) {
    LongTextStore store(10 * 1000 * 1000);  // 30 MB in UTF-8

    const qint64 before = sqliteMemoryPeakFromNow();
    const std::optional<ClipRecord> detail = store.queries.detail(store.hugeID);
    EXPECT_LT(sqliteMemoryPeak() - before, 8 * 1024 * 1024) << "the detail read loaded the whole text";
    ASSERT_TRUE(detail && detail->text && detail->richText);
    EXPECT_TRUE(detail->textIsPrefix);
    EXPECT_TRUE(detail->blobsLoaded);
    EXPECT_TRUE(detail->filesLoaded);
    EXPECT_LE(detail->text->toUtf8().size(), ClipRecordTable::headTextBytes);
    // Enough for all the detail lays out, even of three-byte characters.
    EXPECT_GE(detail->text->size(), TextExcerpt::maxLength);
    EXPECT_TRUE(store.hugeText.startsWith(*detail->text)) << "cut inside a character";
    EXPECT_TRUE(detail->richText->startsWith(QStringLiteral("<p>A") + QChar(0x20AC)));

    const std::optional<ClipRecord> small = store.queries.detail(store.shortID);
    ASSERT_TRUE(small);
    EXPECT_FALSE(small->textIsPrefix);
    EXPECT_EQ(small->text, QStringLiteral("short"));

    const ClipRecordQueries::WholeRecordReader reader = store.queries.wholeRecordReader();
    const std::optional<ClipRecord> whole = QtConcurrent::run([&] { return reader(store.hugeID); }).result();
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->textIsPrefix);
    EXPECT_EQ(whole->text, store.hugeText);
    EXPECT_FALSE(QtConcurrent::run([&] { return reader(QUuid::createUuid()); }).result());
}
