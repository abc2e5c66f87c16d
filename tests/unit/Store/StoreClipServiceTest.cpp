/*
 * Drives the clip service through a fixture store and reads back what reached the database. A
 * write is queued as a future, the test blocks on `result()` or `waitForFinished()`, and only then
 * looks through the fixture's queries, so each check sees a finished write. Clips enter either
 * through the service or, where a date, file or hidden flag has to be chosen, through `insertRaw`.
 * Image and favicon files live in shared storages outside the fixture, so tests that create them
 * also check or remove them.
 */
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Files/ImageFileStorage.h"
#include "Storage/Files/LinkFaviconFileStorage.h"
#include "Storage/Clips/StoreChangeNotifier.h"
#include "StoreTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "support/Reads.h"
#include "support/TestEnvironment.h"

namespace {

using Result = ClipRecordStorageService::CapturedTextInsertResult;

// Encodes a small solid image in memory, for tests that need bytes which really decode as a
// picture. The buffer writes straight into `bytes`, so no file is involved and the result can be
// handed to a storage or a link update as it is.
QByteArray pngBytes() {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Inserts a clip directly, with fields a capture cannot set (dates, a space).
QUuid insertRaw(StoreFixture& f, const std::function<void(ClipRecord&)>& edit) {
    // The record gets its id before `edit` runs, so a callback can save an image under `r.id` and
    // store the resulting path in the same record. The insert goes over its own connection, past
    // the service, so no classification or other service rule touches the fields.
    ClipRecord record = ClipRecord::create(ClipRecordType::text);
    record.text = QStringLiteral("raw");
    edit(record);
    auto db = f.container->openConnection();
    ClipRecordTable::insert(*db, record);
    return record.id;
}

}  // namespace

TEST(StoreClipService, CapturedTextIsClassified) {
    const struct {
        const char* name;
        QString text;
        std::optional<QString> richText;
        std::optional<RichTextFormat> format;
        ClipRecordType expected;
    } cases[] = {
        {"hex colour with html", QStringLiteral("#FF8000"), QStringLiteral("<b>x</b>"), RichTextFormat::html,
         ClipRecordType::color},
        {"colour with blanks", QStringLiteral("  rgb(1, 2, 3)\n"), std::nullopt, std::nullopt, ClipRecordType::color},
        {"argb colour", QStringLiteral("argb(1, 10, 20, 30)"), std::nullopt, std::nullopt, ClipRecordType::color},
        {"https link", QStringLiteral("https://example.com/a?b=c"), std::nullopt, std::nullopt, ClipRecordType::link},
        {"http link with rich text", QStringLiteral("http://example.com"), QStringLiteral("{\\rtf1 x}"),
         RichTextFormat::rtf, ClipRecordType::link},
        {"link without host", QStringLiteral("https:"), std::nullopt, std::nullopt, ClipRecordType::link},
        {"capital scheme with rich text", QStringLiteral("HTTPS://example.com"), QStringLiteral("<a>x</a>"),
         RichTextFormat::html, ClipRecordType::richText},
        {"capital scheme", QStringLiteral("Http://example.com"), std::nullopt, std::nullopt, ClipRecordType::text},
        {"blank before scheme", QStringLiteral(" https://example.com"), std::nullopt, std::nullopt,
         ClipRecordType::text},
        {"other scheme", QStringLiteral("ftp://example.com"), std::nullopt, std::nullopt, ClipRecordType::text},
        {"httpx scheme", QStringLiteral("httpx://example.com"), std::nullopt, std::nullopt, ClipRecordType::text},
        {"rich text", QStringLiteral("hello"), QStringLiteral("<i>hello</i>"), RichTextFormat::html,
         ClipRecordType::richText},
        {"empty rich text counts", QStringLiteral("hello"), QString(), RichTextFormat::rtf, ClipRecordType::richText},
        {"rich text without format", QStringLiteral("hello"), QStringLiteral("<i>hello</i>"), std::nullopt,
         ClipRecordType::text},
        {"empty text", QString(), std::nullopt, std::nullopt, ClipRecordType::text},
    };
    StoreFixture f;
    for (const auto& c : cases) {
        // `result()` blocks until the insert is done, so the record can be read right after. The
        // rows share one store, which works because each is read by its own id.
        const auto result = f.clips->addCapturedText(f.source, c.text, c.richText, c.format).result();
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->contentType, c.expected) << c.name;
        const ClipRecord record = f.record(result->recordID);
        EXPECT_EQ(record.type, c.expected) << c.name;
        // The text is stored exactly as captured: `  rgb(1, 2, 3)\n` is recognised as a colour but
        // keeps its blanks and line break, and its count covers them too.
        EXPECT_EQ(record.text, c.text) << c.name;
        EXPECT_EQ(record.textCount, userPerceivedCharacterCount(c.text)) << c.name;
        EXPECT_EQ(record.sourceApp, f.source.name) << c.name;
        EXPECT_EQ(record.sourceAppId, f.source.appId) << c.name;
        EXPECT_EQ(record.isHiddenInHistory(), false) << c.name;
        if (c.expected == ClipRecordType::richText) {
            EXPECT_EQ(record.richText, c.richText) << c.name;
            EXPECT_EQ(record.richTextFormat, c.format) << c.name;
        } else {
            // Rich text that lost to another type is dropped, not kept beside it: `#FF8000` with
            // `<b>x</b>` ends up as a colour with neither rich text nor a format.
            EXPECT_FALSE(record.richText) << c.name;
            EXPECT_FALSE(record.richTextFormat) << c.name;
        }
    }
}

// The captured notation stays in `text`, while `color` holds one common rgba form. In ` #ff800080
// ` the pairs are red 255, green 128, blue 0 and alpha 128, and 128 / 255 is written as
// 0.5019607843137255. A whole alpha keeps one decimal, as in 1.0. For argb the alpha comes first,
// so `argb(0, 255, 255, 255)` ends in 0.0, and it is stored without a format.
TEST(StoreClipService, CapturedColourKeepsItsNotationAndTheTruncatedRgbaText) {
    const struct {
        QString text;
        QString color;
        std::optional<ColorFormat> format;
    } cases[] = {
        {QStringLiteral("#FF8000"), QStringLiteral("rgba(255, 128, 0, 1.0)"), ColorFormat::hex},
        {QStringLiteral(" #ff800080 "), QStringLiteral("rgba(255, 128, 0, 0.5019607843137255)"), ColorFormat::hex},
        {QStringLiteral("rgba(10, 20, 30, 0.5)"), QStringLiteral("rgba(10, 20, 30, 0.5)"), ColorFormat::rgb},
        {QStringLiteral("hsl(0, 100%, 50%)"), QStringLiteral("rgba(255, 0, 0, 1.0)"), ColorFormat::hsl},
        {QStringLiteral("argb(0, 255, 255, 255)"), QStringLiteral("rgba(255, 255, 255, 0.0)"), std::nullopt},
    };
    StoreFixture f;
    for (const auto& c : cases) {
        const auto result = f.clips->addCapturedText(f.source, c.text, std::nullopt, std::nullopt).result();
        ASSERT_TRUE(result);
        const ClipRecord record = f.record(result->recordID);
        EXPECT_EQ(record.type, ClipRecordType::color) << c.text.toStdString();
        EXPECT_EQ(record.text, c.text);
        EXPECT_EQ(record.color, c.color) << c.text.toStdString();
        // The format is an optional, so this also checks that the argb row has none, although its
        // type is still colour.
        EXPECT_EQ(record.colorFormat, c.format) << c.text.toStdString();
    }
}

TEST(StoreClipService, TextInsertsAreNeverMergedAndCountGraphemes) {
    StoreFixture f;
    // Two regional indicators form one flag, then comes a blank, then an e with a combining
    // accent. That is seven UTF-16 units and five code points, but three characters as a reader
    // sees them, which is the count expected below.
    const QString flagAndAccent = QStringLiteral("\U0001F1EF\U0001F1F5 e\u0301");
    const QUuid a = f.addText(flagAndAccent);
    // The same text again, this time hidden from the history. It must get an id of its own, and
    // the history must go on listing just the first clip.
    const QUuid b = f.addText(flagAndAccent, true);
    EXPECT_NE(a, b);
    const ClipRecord first = f.record(a);
    EXPECT_EQ(first.textCount, 3);
    EXPECT_EQ(first.pasteCount, 0);
    EXPECT_EQ(first.renderRevision, 0);
    // A clip that was never pasted still has a paste time, no earlier than its creation. The
    // history is ordered by paste time, so a new clip needs one to take its place at the top.
    EXPECT_GE(first.lastPasteAt, first.createdAt);
    EXPECT_TRUE(f.record(b).isHiddenInHistory());
    EXPECT_EQ(f.historyIds(), QList<QUuid>{a});
}

TEST(StoreClipService, HistoryListsNewestPasteFirstAndPasteStatsMoveAClipUp) {
    StoreFixture f;
    const QUuid a = f.addText(QStringLiteral("a"));
    const QUuid b = f.addText(QStringLiteral("b"));
    const QUuid c = f.addText(QStringLiteral("c"));
    // The three inserts follow each other without a pause and may share a millisecond; the newest
    // is still expected first.
    EXPECT_EQ(f.historyIds(), (QList<QUuid>{c, b, a}));
    // Without the pause the first paste of `a` could carry the same time as the insert of `c`, and
    // nothing would then guarantee that `a` moves above it.
    QThread::msleep(3);  // timestamps have millisecond resolution
    f.clips->incrementPasteStats(a).waitForFinished();
    f.clips->incrementPasteStats(a).waitForFinished();
    EXPECT_EQ(f.historyIds(), (QList<QUuid>{a, c, b}));
    const ClipRecord pasted = f.record(a);
    EXPECT_EQ(pasted.pasteCount, 2);
    // Pasting changes the statistics but not how the clip looks, so the render revision stays
    // where it was.
    EXPECT_EQ(pasted.renderRevision, 0);
    f.clips->incrementPasteStats(QUuid::createUuid()).waitForFinished();  // missing: no effect
    EXPECT_EQ(f.queries.history(2).size(), 2);
    // The arguments are a limit and an offset: of three clips, skipping two leaves one, although
    // two were asked for.
    EXPECT_EQ(f.queries.history(2, 2).size(), 1);
}

TEST(StoreClipService, DeleteModes) {
    // `hiddenInSpace` means the clip is still listed in its space but no longer in the history;
    // `inHistoryOnly` is the reverse. `deleted` means the record itself is gone, not just
    // unlisted.
    enum class Outcome { deleted, hiddenInSpace, inHistoryOnly };
    const struct {
        const char* name;
        bool inSpace;
        bool hidden;
        ClipRecordDeleteMode mode;
        Outcome outcome;
    } cases[] = {
        {"permanent, no space", false, false, ClipRecordDeleteMode::permanent, Outcome::deleted},
        {"permanent, in space", true, false, ClipRecordDeleteMode::permanent, Outcome::deleted},
        {"history, no space", false, false, ClipRecordDeleteMode::history, Outcome::deleted},
        {"history, in space", true, false, ClipRecordDeleteMode::history, Outcome::hiddenInSpace},
        {"remove from space, no space", false, false, ClipRecordDeleteMode::removeFromSpace, Outcome::inHistoryOnly},
        {"remove from space", true, false, ClipRecordDeleteMode::removeFromSpace, Outcome::inHistoryOnly},
        // A clip hidden from the history that leaves its space returns to the history.
        {"remove hidden from space", true, true, ClipRecordDeleteMode::removeFromSpace, Outcome::inHistoryOnly},
    };
    for (const auto& c : cases) {
        StoreFixture f;
        const QUuid space = f.createSpace(QStringLiteral("S"));
        const QUuid id = f.addText(QStringLiteral("clip"), c.hidden);
        // The clip is inserted first and filed afterwards, so a hidden clip keeps its flag on the
        // way into the space. The wait makes sure the deletion below finds it there.
        if (c.inSpace) f.spaces.moveRecordToSpace(id, space).waitForFinished();
        // The call reports true whenever the clip exists, even when there is nothing to take it
        // out of: removing a clip from a space it was never in succeeds and leaves it in the
        // history.
        EXPECT_TRUE(f.clips->deleteRecord(id, c.mode).result()) << c.name;
        const auto record = f.queries.record(id);
        const bool inHistory = f.historyIds().contains(id);
        const bool inSpace = f.spaceIds(space).contains(id);
        switch (c.outcome) {
        case Outcome::deleted: EXPECT_FALSE(record) << c.name; break;
        case Outcome::hiddenInSpace:
            EXPECT_TRUE(inSpace && !inHistory) << c.name;
            EXPECT_TRUE(pelutest::readOrFail(record, QStringLiteral("the kept clip")).spaceAddedAt) << c.name;
            break;
        case Outcome::inHistoryOnly: EXPECT_TRUE(inHistory && !inSpace) << c.name; break;
        }
    }
    StoreFixture f;
    // An id that matches no clip is the case that reports false.
    EXPECT_FALSE(f.clips->deleteRecord(QUuid::createUuid(), ClipRecordDeleteMode::permanent).result());
}

TEST(StoreClipService, DeletingAClipRemovesItsFilesAndOwnImageOnly) {
    StoreFixture f;
    const QUuid space = f.createSpace(QStringLiteral("S"));
    // This storage is shared by the whole process and is not emptied with the fixture, so files
    // that survive the deletions have to be removed by hand at the end.
    ImageFileStorage& images = ImageFileStorage::shared();
    // A clip whose image was captured as bytes owns its managed file.
    const QUuid owned = insertRaw(f, [&](ClipRecord& r) {
        r.type = ClipRecordType::image;
        // The image is saved under the clip's own id. That link between file and id is what makes
        // the clip the owner, as the borrowing clip further down shows.
        r.imageFilePath = images.saveImageData(pngBytes(), r.id, QStringLiteral("png")).value();
        // A file entry is attached too, to check that deleting the clip also removes its rows from
        // the files query. The path is just a value here; nothing is created at it.
        FileRecord file(QUuid::createUuid(), QStringLiteral("/tmp/x"), 3, QDateTime::currentDateTimeUtc(), false);
        r.files = QList<FileRecord>{file};
    });
    const QString ownedPath = f.record(owned).imageFilePath.value();
    // A clip of a user's own image file only points to it.
    QTemporaryDir userFolder;
    const QString userFile = userFolder.filePath(QStringLiteral("photo.png"));
    // Opening for writing is enough to create the file. It stays empty, since the test only asks
    // whether it still exists.
    QFile(userFile).open(QIODevice::WriteOnly);
    const QUuid pointing = insertRaw(f, [&](ClipRecord& r) {
        r.type = ClipRecordType::image;
        r.imageFilePath = userFile;
    });
    // Another clip's managed file named in this clip is not this clip's file.
    const QUuid other = QUuid::createUuid();
    // Saved under an id that no clip in the store has, so a path inside the managed folder is not
    // enough to make the file the borrowing clip's own.
    const QString otherPath = images.saveImageData(pngBytes(), other, QStringLiteral("png")).value();
    const QUuid borrowing = insertRaw(f, [&](ClipRecord& r) {
        r.type = ClipRecordType::image;
        r.imageFilePath = otherPath;
    });
    // This clip is in no space, so the later erase deletes it and its image. The next one differs
    // only in being filed, which is what saves its image.
    const QUuid erased = insertRaw(f, [&](ClipRecord& r) {
        r.type = ClipRecordType::image;
        r.imageFilePath = images.saveImageData(pngBytes(), r.id, QStringLiteral("png")).value();
    });
    const QString erasedPath = f.record(erased).imageFilePath.value();
    const QUuid kept = insertRaw(f, [&](ClipRecord& r) {
        r.type = ClipRecordType::image;
        r.imageFilePath = images.saveImageData(pngBytes(), r.id, QStringLiteral("png")).value();
    });
    f.spaces.moveRecordToSpace(kept, space).waitForFinished();
    const QString keptPath = f.record(kept).imageFilePath.value();

    ASSERT_TRUE(f.clips->deleteRecord(owned, ClipRecordDeleteMode::permanent).result());
    // History mode is enough to delete this clip, because it is in no space. The user's photo must
    // survive that.
    ASSERT_TRUE(f.clips->deleteRecord(pointing, ClipRecordDeleteMode::history).result());
    ASSERT_TRUE(f.clips->deleteRecord(borrowing, ClipRecordDeleteMode::permanent).result());
    EXPECT_FALSE(QFile::exists(ownedPath));
    EXPECT_TRUE(QFile::exists(userFile));
    EXPECT_TRUE(QFile::exists(otherPath));
    EXPECT_TRUE(f.queries.files(owned).isEmpty());

    // Only `erased` and `kept` are left at this point, so the erase shows both outcomes side by
    // side.
    f.clips->eraseHistory().waitForFinished();
    EXPECT_FALSE(QFile::exists(erasedPath));
    EXPECT_TRUE(QFile::exists(keptPath));  // hidden in its space, still there
    EXPECT_TRUE(pelutest::storedRecord(f.queries, kept).isHiddenInHistory());
    QFile::remove(keptPath);  // leave the shared folder as it was
    QFile::remove(otherPath);
}

// Each update changes the type and its values together, yet raises the revision by one step: 0 to
// 1 for the colour, 1 to 2 for the rich text.
TEST(StoreClipService, UpdatesRaiseTheRenderRevisionOnce) {
    StoreFixture f;
    const QUuid id = f.addText(QStringLiteral("#123456"));
    // The colour is the same as the text: hex 12, 34 and 56 are 18, 52 and 86. The update fills
    // the colour beside the text and leaves the text alone, which is checked below.
    ASSERT_TRUE(f.clips->updateRecordToColor(id, QStringLiteral("rgba(18, 52, 86, 1.0)")).result());
    ClipRecord record = f.record(id);
    EXPECT_EQ(record.type, ClipRecordType::color);
    EXPECT_EQ(record.color, QStringLiteral("rgba(18, 52, 86, 1.0)"));
    EXPECT_EQ(record.renderRevision, 1);
    EXPECT_EQ(record.text, QStringLiteral("#123456"));

    ASSERT_TRUE(f.clips->updateRecordToRichText(id, QStringLiteral("<b>x</b>"), RichTextFormat::html).result());
    record = f.record(id);
    EXPECT_EQ(record.type, ClipRecordType::richText);
    EXPECT_EQ(record.richTextFormat, RichTextFormat::html);
    EXPECT_EQ(record.renderRevision, 2);

    // An update of a missing clip returns false; it does not create one.
    EXPECT_FALSE(f.clips->updateRecordToColor(QUuid::createUuid(), QStringLiteral("x")).result());
    EXPECT_FALSE(f.clips->updateRecordToRichText(QUuid::createUuid(), QString(), RichTextFormat::rtf).result());
}

TEST(StoreClipService, LinkUpdateStoresTheFaviconAsAFileAndClearsStaleValues) {
    StoreFixture f;
    const QUuid id = f.addText(QStringLiteral("https://example.com"));
    // The folder depends on the clip's id alone, so it can be asked for before any favicon exists
    // and still be checked after the clip is gone.
    const QString folder = LinkFaviconFileStorage::shared().folderPath(id);

    ClipRecordStorageService::LinkMetadataUpdate update;
    update.title = QStringLiteral("Example");
    // These bytes are no picture and are stored all the same: the preview is kept as given, while
    // the favicon has to decode as an image.
    update.image = QByteArray("preview");
    update.favicon = pngBytes();
    ASSERT_TRUE(f.clips->updateRecordToLink(id, update).result());
    ClipRecord record = f.record(id);
    EXPECT_EQ(record.type, ClipRecordType::link);
    EXPECT_EQ(record.linkTitle, QStringLiteral("Example"));
    EXPECT_EQ(record.linkImage, QByteArray("preview"));
    // The favicon bytes go to a file and the record keeps just its path, so the bytes field stays
    // empty.
    EXPECT_FALSE(record.linkFavicon);
    ASSERT_TRUE(record.linkFaviconFilePath);
    EXPECT_TRUE(QFile::exists(*record.linkFaviconFilePath));
    EXPECT_EQ(record.renderRevision, 1);

    // No title, favicon bytes that are no image: the title and the file go.
    ClipRecordStorageService::LinkMetadataUpdate bare;
    // An update replaces the whole set of link values. The title and preview left unset here erase
    // the earlier ones; they do not mean "keep what is there".
    bare.favicon = QByteArray("not an image");
    ASSERT_TRUE(f.clips->updateRecordToLink(id, bare).result());
    record = f.record(id);
    EXPECT_FALSE(record.linkTitle);
    EXPECT_FALSE(record.linkImage);
    EXPECT_FALSE(record.linkFaviconFilePath);
    EXPECT_FALSE(QFile::exists(folder));
    EXPECT_EQ(record.renderRevision, 2);

    // A clip deleted meanwhile gets no favicon file.
    ASSERT_TRUE(f.clips->deleteRecord(id, ClipRecordDeleteMode::permanent).result());
    EXPECT_FALSE(f.clips->updateRecordToLink(id, update).result());
    // The same update wrote a favicon file while the clip existed. Now it must leave no folder
    // behind, since no clip would be left to remove it.
    EXPECT_FALSE(QFile::exists(folder));
}

// Without a cutoff, being in a space is all that decides: filed clips are hidden and stay, others
// are deleted, even one that was already hidden. The starting flag makes no difference.
TEST(StoreClipService, EraseHistoryKeepsSpacesHiddenAndDeletesTheRest) {
    StoreFixture f;
    const QUuid space = f.createSpace(QStringLiteral("S"));
    const QUuid plain = f.addText(QStringLiteral("plain"));
    const QUuid hiddenNoSpace = f.addText(QStringLiteral("hidden"), true);
    const QUuid filed = f.addText(QStringLiteral("filed"));
    const QUuid hiddenFiled = f.addText(QStringLiteral("hidden filed"), true);
    f.spaces.moveRecordToSpace(filed, space).waitForFinished();
    f.spaces.moveRecordToSpace(hiddenFiled, space).waitForFinished();

    // The spy starts after the setup writes, as only the erase is of interest.
    QSignalSpy committed(&StoreChangeNotifier::shared(), &StoreChangeNotifier::committed);
    f.clips->eraseHistory().waitForFinished();
    EXPECT_FALSE(f.queries.record(plain));
    EXPECT_FALSE(f.queries.record(hiddenNoSpace));
    EXPECT_TRUE(pelutest::storedRecord(f.queries, filed).isHiddenInHistory());
    EXPECT_TRUE(pelutest::storedRecord(f.queries, hiddenFiled).isHiddenInHistory());
    EXPECT_EQ(f.spaceIds(space).size(), 2);
    EXPECT_TRUE(f.historyIds().isEmpty());
    // The future can finish before the notice reaches this thread, so the signal is waited for.
    // Its first argument must name both the deleted clip and the one that was merely hidden,
    // because a view showing either has to refresh.
    ASSERT_TRUE(pelutest::waitUntil([&] { return committed.count() >= 1; }));
    const auto ids = committed.last().at(0).value<QList<QUuid>>();
    EXPECT_TRUE(ids.contains(plain) && ids.contains(filed));

    f.clips->eraseHistory().waitForFinished();  // nothing left to delete: no failure
    EXPECT_EQ(f.queries.allRecords().size(), 2);
}

TEST(StoreClipService, EraseBeforeCutoffIsStrictAndIgnoresPasteTimes) {
    StoreFixture f;
    const QDateTime cutoff = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
    const QUuid space = f.createSpace(QStringLiteral("S"));
    // Builds a clip with a chosen creation date and a paste time of now, so an erase that went by
    // paste time would spare all of them. `more` runs last and can set further fields.
    const auto at = [&](const QDateTime& created, const std::function<void(ClipRecord&)>& more = {}) {
        return insertRaw(f, [&](ClipRecord& r) {
            r.createdAt = created;
            r.lastPasteAt = QDateTime::currentDateTimeUtc();  // pasted just now
            if (more) more(r);
        });
    };
    const QUuid atCutoff = at(cutoff);
    // One millisecond decides: a clip created at 11:59:59.999 goes, one created at 12:00:00.000
    // stays.
    const QUuid justBefore = at(cutoff.addMSecs(-1));
    const QUuid longBefore = at(cutoff.addDays(-400));
    const QUuid after = at(cutoff.addSecs(60));
    const QUuid filedBefore = at(cutoff.addDays(-2), [&](ClipRecord& r) { r.space = space; });
    // This clip is in no space and still survives the cutoff erase, while an erase without a
    // cutoff deletes such a hidden clip.
    const QUuid hiddenBefore = at(cutoff.addDays(-2), [&](ClipRecord& r) { r.hiddenInHistory = true; });
    const QUuid unsetBefore = at(cutoff.addDays(-2), [&](ClipRecord& r) { r.hiddenInHistory.reset(); });

    f.clips->eraseHistory(cutoff).waitForFinished();
    EXPECT_TRUE(f.queries.record(atCutoff));
    EXPECT_FALSE(f.queries.record(justBefore));
    EXPECT_FALSE(f.queries.record(longBefore));
    EXPECT_TRUE(f.queries.record(after));
    EXPECT_TRUE(pelutest::storedRecord(f.queries, filedBefore).isHiddenInHistory());
    EXPECT_TRUE(f.queries.record(hiddenBefore));  // already hidden: not in scope
    EXPECT_FALSE(f.queries.record(unsetBefore));  // unset counts as shown
}

TEST(StoreClipService, AFailedInsertStoresNothing) {
    StoreFixture f;
    // Make every insert fail inside its transaction.
    {
        auto db = f.container->openConnection();
        // The trigger belongs to the database, so it also fires for inserts over the service's own
        // connection. ABORT makes the insert statement fail with an error, which the service has
        // to turn into an empty result.
        db->exec("CREATE TRIGGER refuse BEFORE INSERT ON ClipRecord BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    EXPECT_FALSE(f.clips->addText(f.source, QStringLiteral("x"), false).result());
    EXPECT_FALSE(f.clips->addCapturedText(f.source, QStringLiteral("https://example.com"), std::nullopt, std::nullopt)
                     .result());
    EXPECT_FALSE(f.clips->addColor(f.source, QStringLiteral("#fff"), QStringLiteral("rgba(255, 255, 255, 1.0)"),
                                   ColorFormat::hex)
                     .result());
    // Checked over all records, not just the history, so a row left behind as hidden would show up
    // too.
    EXPECT_TRUE(f.queries.allRecords().isEmpty());
}
