/*
 * Checks the value types of the store, and at the end the table of usage events. The first tests
 * build clips, spaces and events in memory and compare their fields, raw enumeration strings,
 * character counts and image formats with literal values. The last test needs a store fixture: it
 * writes two events, deletes the clip that one of them names, and reads the events back through a
 * new connection.
 */
#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"
#include "Models/UsageEvent.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace {

QByteArray encodedSample(const char* format) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

TEST(StoreModel, NewClipHasItsInitialValues) {
    const ClipRecord record = ClipRecord::create(ClipRecordType::text);
    EXPECT_FALSE(record.id.isNull());
    EXPECT_EQ(record.pasteCount, 0);
    // An empty optional compares unequal to a plain value, so this line and the next demand a
    // stored 0 and a stored false, where an absent value would fail.
    EXPECT_EQ(record.renderRevision, 0);
    EXPECT_EQ(record.hiddenInHistory, false);
    EXPECT_FALSE(record.space);
    EXPECT_FALSE(record.spaceAddedAt);
    EXPECT_GE(record.lastPasteAt, record.createdAt);
    EXPECT_NE(ClipRecord::create(ClipRecordType::text).id, record.id);
}

TEST(StoreModel, AbsentValuesReadAsTheirDefaults) {
    ClipRecord record;
    // Emptied explicitly, so that the 0 below must come from the accessor and not from a value set
    // at construction.
    record.renderRevision.reset();
    EXPECT_EQ(record.renderRevisionValue(), 0);
    ClipRecord hidden;
    hidden.hiddenInHistory.reset();
    EXPECT_FALSE(hidden.isHiddenInHistory());
}

// Counts what a reader sees as one character, not UTF-16 units: the flag is two code points in
// four units and the family eight units with its two joiners, yet each counts 1. A carriage return
// with its line feed is also 1.
TEST(StoreModel, GraphemeCounts) {
    const struct {
        QString text;
        qint64 count;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("\U0001F1E9\U0001F1EA"), 1},                                   // flag
        {QStringLiteral("e\u0301"), 1},                                                // combining accent
        {QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1},             // ZWJ family
        {QStringLiteral("\U0001F44D\U0001F3FD!"), 2},                                  // skin tone + "!"
        {QStringLiteral("\r\n"), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(userPerceivedCharacterCount(c.text), c.count) << c.text.toStdString();
}

TEST(StoreModel, EnumerationRawValuesAreExact) {
    EXPECT_EQ(rawValue(ClipRecordType::richText), QStringLiteral("richText"));
    EXPECT_EQ(clipRecordTypeFromRaw(u"link"), ClipRecordType::link);
    // Matching is case-sensitive: a raw value in other letters gives no value instead of the
    // nearest type.
    EXPECT_FALSE(clipRecordTypeFromRaw(u"Link"));
    EXPECT_EQ(imageFormatFromRaw(u"png"), ImageFormat::png);
    EXPECT_FALSE(imageFormatFromRaw(u"PNG"));
    EXPECT_FALSE(imageFormatFromRaw(u"avif"));
    EXPECT_EQ(rawValue(ImageFormat::tif), QStringLiteral("tif"));
    EXPECT_EQ(iconTypeFromRaw(u"emoji"), IconType::emoji);
    EXPECT_EQ(usageEventTypeFromRaw(u"windowOpen"), UsageEventType::windowOpen);
    EXPECT_EQ(richTextFormatFromRaw(u"html"), RichTextFormat::html);
    EXPECT_FALSE(richTextFormatFromRaw(u"RTF"));
}

TEST(StoreModel, ImageFormatIsDetectedFromBytes) {
    EXPECT_EQ(imageFormatFromImageData(encodedSample("PNG")), ImageFormat::png);
    EXPECT_EQ(imageFormatFromImageData(encodedSample("JPEG")), ImageFormat::jpeg);
    EXPECT_EQ(imageFormatFromImageData(encodedSample("BMP")), ImageFormat::bmp);
    EXPECT_FALSE(imageFormatFromImageData(encodedSample("PPM")));  // read, but outside the table
    // TIFF writing depends on an image plugin being installed; without it the sample would be
    // empty and the check would fail for a reason unrelated to detection.
    if (QImageWriter::supportedImageFormats().contains("tiff")) {
        EXPECT_EQ(imageFormatFromImageData(encodedSample("TIFF")), ImageFormat::tiff);
    }
    EXPECT_FALSE(imageFormatFromImageData(QByteArray("just some text, no image")));
    EXPECT_FALSE(imageFormatFromImageData(QByteArray()));
}

TEST(StoreModel, SpaceWithoutOrderSortsByCreationTime) {
    // 100 seconds after the start of 2001 in UTC. With no order given, the sort order is the
    // creation time counted in seconds from that start, hence 100.0 below.
    const QDateTime created = QDateTime(QDate(2001, 1, 1), QTime(0, 1, 40), Qt::UTC);
    const ClipSpace space(QUuid::createUuid(), QStringLiteral("A"), QStringLiteral("x"), IconType::emoji,
                          std::nullopt, created);
    EXPECT_DOUBLE_EQ(space.sortOrder, 100.0);
    const ClipSpace ordered(QUuid::createUuid(), QStringLiteral("B"), QStringLiteral("x"), IconType::emoji, 1000.0);
    EXPECT_DOUBLE_EQ(ordered.sortOrder, 1000.0);
}

TEST(StoreModel, HistorySpaceIsFixed) {
    const ClipSpace& history = historyClipSpace();
    // The addresses are compared, so each call must return the one shared object, not an equal
    // copy.
    EXPECT_EQ(&history, &historyClipSpace());
    EXPECT_EQ(history.id.toString(QUuid::WithoutBraces), QStringLiteral("0faeb5fb-7c0f-41f3-977b-f53c08972099"));
    EXPECT_EQ(history.iconType, IconType::symbol);
    EXPECT_EQ(history.icon, QStringLiteral("clock.arrow.trianglehead.counterclockwise.rotate.90"));
    EXPECT_DOUBLE_EQ(history.sortOrder, -63114076800.0);
    EXPECT_LT(history.sortOrder, 1000.0);
}

TEST(StoreModel, UsageEventCalendarFieldsAreLocal) {
    // Late evening makes a mix-up with UTC visible: five hours behind UTC, 23:30 on the 7th is
    // already 04:30 on the 8th there. On a machine set to UTC the two cannot be told apart.
    const QDateTime lateEvening(QDate(2025, 3, 7), QTime(23, 30), Qt::LocalTime);
    const UsageEvent event(QUuid::createUuid(), lateEvening, UsageEventType::copy);
    EXPECT_EQ(event.year, 2025);
    EXPECT_EQ(event.day, 7);
    EXPECT_EQ(event.hour, 23);
    EXPECT_EQ(event.dayKey, QStringLiteral("2025-03-07"));
    const UsageEvent january(QUuid::createUuid(), QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::LocalTime),
                             UsageEventType::search);
    // Months count from 1, and the day key pads month and day to two digits.
    EXPECT_EQ(january.month, 1);
    EXPECT_EQ(january.dayKey, QStringLiteral("2026-01-05"));
}

#include "Storage/Clips/UsageEventTable.h"
#include "StoreTestSupport.h"

TEST(StoreModel, UsageEventsOutliveTheirClips) {
    StoreFixture f;
    const QUuid clip = f.addText(QStringLiteral("counted"));
    UsageEvent copy(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), UsageEventType::copy, clip,
                    ClipRecordType::text, QStringLiteral("Editor"), QStringLiteral("org.example.editor"));
    const UsageEvent search = UsageEvent::create(UsageEventType::search);
    {
        auto db = f.container->openConnection();
        UsageEventTable::insert(*db, copy);
        UsageEventTable::insert(*db, search);
    }
    // Waits for the deletion to finish and requires its success; otherwise the events could
    // survive merely because the clip did.
    ASSERT_TRUE(f.clips->deleteRecord(clip, ClipRecordDeleteMode::permanent).result());
    f.clips->eraseHistory().waitForFinished();
    auto db = f.container->openConnection(StoreDatabase::Mode::ReadOnly);
    const QList<UsageEvent> events = UsageEventTable::fetch(*db);
    // An assertion that stops the test, because the lines below index both elements.
    ASSERT_EQ(events.size(), 2);
    // The event still equals the one built before the deletions, and comes back ahead of the
    // search event, which was created and inserted after it.
    EXPECT_EQ(events[0], copy);
    EXPECT_EQ(events[1].type, UsageEventType::search);
    EXPECT_FALSE(events[1].recordID);
}
