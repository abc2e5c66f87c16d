/*
 * Checks which clips may leave the grid as a drag, how a dragged clip's id travels through
 * QMimeData and back, and what the usage statistics keep for a copy, a paste and a window opening.
 * The drag tests work on hand-built records and need no store. The usage test records through the
 * storage service of CaptureFixture and reads the events back by position, so its checks depend on
 * the order of the recording calls.
 */
#include "Services/Store/UsageStatsStorageService.h"
#include "Views/Grid/ClipRecordDragItemProvider.h"
#include "Utils/ClipboardData/ClipRecordInternalDrag.h"
#include "unit/Capture/CaptureTestSupport.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CaptureDrag, WhichClipsCanBeDragged) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("pic.png"));
    // The unnamed QFile creates an empty file and closes it when the statement ends. The file's
    // existence is all the "image file present" case needs; its content is no image.
    QFile(existing).open(QIODevice::WriteOnly);
    struct Case {
        const char* name;
        ClipRecord clip;
        bool draggable;
    };
    // Each case starts from a fresh record and changes only the fields that decide it, so an edit
    // that does nothing shows what the bare type is worth.
    const auto make = [](ClipRecordType type, auto&& edit) {
        ClipRecord r = ClipRecord::create(type);
        edit(r);
        return r;
    };
    // For an image whose path is set, the file decides: once it is gone, a kept thumbnail does not
    // help. The video case names a file that this test does not create and still expects true, so
    // there the record alone is enough.
    const QList<Case> cases = {
        {"text", make(ClipRecordType::text, [](ClipRecord& r) { r.text = QStringLiteral("t"); }), true},
        {"empty link", make(ClipRecordType::link, [](ClipRecord& r) { r.text = QString(); }), false},
        {"colour without text", make(ClipRecordType::color, [](ClipRecord&) {}), false},
        {"rich text, only rich", make(ClipRecordType::richText, [](ClipRecord& r) { r.text = QString(); r.richText = QStringLiteral("{\\rtf1}"); }), true},
        {"image file gone, thumbnail kept", make(ClipRecordType::image, [&](ClipRecord& r) { r.imageFilePath = dir.filePath(QStringLiteral("gone.png")); r.imageThumbnail = QByteArray("x"); }), false},
        {"image file present", make(ClipRecordType::image, [&](ClipRecord& r) { r.imageFilePath = existing; }), true},
        {"image, thumbnail only", make(ClipRecordType::image, [](ClipRecord& r) { r.imageThumbnail = QByteArray(); }), true},
        {"files without records", make(ClipRecordType::files, [](ClipRecord&) {}), false},
        {"video with a record", make(ClipRecordType::video, [](ClipRecord& r) { r.files = QList<FileRecord>{FileRecord(QUuid::createUuid(), QStringLiteral("/v.mp4"), 0, QDateTime(), false)}; }), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipRecordDragItemProvider::canMake(c.clip), c.draggable) << c.name;
    }
}

TEST(CaptureDrag, TheClipIdRoundTripsAndOnlyAnExactUuidIsAccepted) {
    ClipRecord clip = ClipRecord::create(ClipRecordType::text);
    clip.text = QStringLiteral("dragged");
    // makeMimeData returns a bare pointer that the caller owns here; in a real drag QDrag would
    // take it over.
    std::unique_ptr<QMimeData> mime(ClipRecordDragItemProvider::makeMimeData(clip));
    ASSERT_TRUE(mime);
    EXPECT_EQ(ClipRecordInternalDrag::recordType(), QStringLiteral("com.bramblewick.pelu.clip-record-id"));
    EXPECT_EQ(mime->data(ClipRecordInternalDrag::recordType()), clip.idText().toUtf8());
    EXPECT_EQ(mime->text(), QStringLiteral("dragged"));
    EXPECT_TRUE(ClipRecordInternalDrag::canLoadRecordID(mime.get()));
    EXPECT_EQ(ClipRecordInternalDrag::loadRecordID(mime.get()), clip.id);

    const QUuid id = QUuid::createUuid();
    struct Case {
        QByteArray payload;
        std::optional<QUuid> result;
    };
    // The first payload is the plain 36-character form. The line feed makes the second 37 long,
    // and toString() adds braces for 38. QUuid's own parser accepts braces, so the loader has to
    // be stricter than a bare QUuid::fromString.
    for (const Case& c : QList<Case>{{id.toString(QUuid::WithoutBraces).toLower().toUtf8(), id},
                                     {id.toString(QUuid::WithoutBraces).toUtf8() + "\n", std::nullopt},
                                     {id.toString().toUtf8(), std::nullopt},
                                     {"not a uuid", std::nullopt}}) {
        QMimeData data;
        data.setData(ClipRecordInternalDrag::recordType(), c.payload);
        EXPECT_EQ(ClipRecordInternalDrag::loadRecordID(&data), c.result) << c.payload.toStdString();
    }
    QMimeData filesOnly;
    filesOnly.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x"))});
    EXPECT_FALSE(ClipRecordInternalDrag::canLoadRecordID(&filesOnly));
    EXPECT_FALSE(ClipRecordInternalDrag::loadRecordID(&filesOnly));
}

TEST(CaptureUsageStats, RecordsCopyAndPasteWithTheirOwnFields) {
    CaptureFixture f;
    const QUuid id = QUuid::createUuid();
    f.usage->recordCopy({QStringLiteral(""), QStringLiteral("")}, ClipRecordType::link, id);
    f.usage->recordPaste(UsageAppTarget::fromApp(RunningApplication{QStringLiteral("Editor"), QString(), 1, 2}),
                         ClipRecordType::color, std::nullopt);
    f.usage->recordWindowOpen();
    const QList<UsageEvent> events = f.usageEvents();
    // Stops the test here on a wrong count, since the lines below index the list without a check.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].type, UsageEventType::copy);
    EXPECT_EQ(events[0].sourceApp, QString());  // stored as given, not dropped
    EXPECT_EQ(events[0].recordID, id);
    // The day is the local one, not the UTC one: at UTC+2, an event stamped 23:30 UTC on 1 March
    // belongs to 2 March.
    EXPECT_EQ(events[0].dayKey, events[0].timestamp.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(events[1].type, UsageEventType::paste);
    EXPECT_EQ(events[1].targetApp, QStringLiteral("Editor"));
    // The application was given a null identifier, which has to arrive as no value at all, while
    // its name is kept.
    EXPECT_FALSE(events[1].targetAppId.has_value());
    EXPECT_FALSE(events[1].recordID.has_value());
    EXPECT_EQ(events[2].type, UsageEventType::windowOpen);
    EXPECT_FALSE(events[2].contentType.has_value());
}
