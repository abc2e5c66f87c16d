/*
 * Tests the background work that follows adding files: measuring sizes and, for a single video,
 * fetching a cover and metadata. The tests hold that work back, either by taking the limiter's
 * permits or by closing the fake enrichment, look at what is pending, and then let it go. A
 * record's render revision tells how many background writes have landed. The short sleeps give
 * surplus work time to show itself before a count is checked a second time.
 */
#include "StoreFilesFixture.h"

#include "Utils/Notifications/Notifications.h"
#include "support/Reads.h"

#include <QObject>

namespace {

using storefilestest::StoreFilesTest;

// Collects the cover notifications that reach the GUI thread.
struct CoverNotifications {
    // Declared ahead of the token, so that this object and the list exist before observing starts
    // and are destroyed after the token. The observer captures the struct's own address, so an
    // instance has to stay where it was built.
    QObject context;
    QList<Notifications::VideoThumbnailUpdated> received;
    NotificationObserverToken token = Notifications::observe<Notifications::VideoThumbnailUpdated>(
        &context, [this](const Notifications::VideoThumbnailUpdated& message) { received.append(message); });

    // Those about one clip (jobs of earlier tests may still deliver theirs).
    QList<Notifications::VideoThumbnailUpdated> about(const QUuid& recordID) const {
        QList<Notifications::VideoThumbnailUpdated> result;
        for (const auto& message : received) {
            if (message.recordID == recordID) result.append(message);
        }
        return result;
    }
};

class BackgroundFileJobTest : public StoreFilesTest {
protected:
    // Reached through a static function and not through this test's store, so permits taken by a
    // test must all be given back or later work would find too few.
    ClipRecordBackgroundWorkLimiter& limiter = ClipRecordStorageService::backgroundFileWorkLimiter();
};

TEST_F(BackgroundFileJobTest, OneClipMeasuresAtMostFourFilesAtOnce) {
    QStringList paths;
    // File i holds i + 1 bytes, so the sizes run from 1 to 10 and a size stored for the wrong file
    // would be noticed.
    for (int i = 0; i < 10; ++i) paths.append(writeFile(QStringLiteral("f%1.bin").arg(i), QByteArray(i + 1, 'x')));

    // With every permit taken, the job's measurements line up as waiters.
    for (int i = 0; i < 4; ++i) limiter.acquire();
    const auto id = addFiles(paths);
    ASSERT_TRUE(id);
    EXPECT_TRUE(pelutest::waitUntil([&] { return limiter.waiterCount() == 4; }));
    // The wait above ends as soon as four are queued; the pause gives a fifth the chance to
    // appear.
    QThread::msleep(50);
    EXPECT_EQ(limiter.waiterCount(), 4);  // never one per file
    EXPECT_EQ(store.record(*id).renderRevisionValue(), 0);
    // Gives back the test's own permits. The four waiters can then start, and the other six files
    // follow as permits come free.
    for (int i = 0; i < 4; ++i) limiter.release();

    ASSERT_TRUE(waitForSizes(*id));
    const ClipRecord record = store.record(*id);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pelutest::fileAt(record, i).size, i + 1);
    // All sizes land in one write: the revision rises exactly once.
    QThread::msleep(50);
    EXPECT_EQ(store.record(*id).renderRevisionValue(), 1);
    EXPECT_EQ(limiter.availablePermits(), 4);
}

TEST_F(BackgroundFileJobTest, AVideoGetsItsCoverMetadataAndANotification) {
    // Observing starts before the file is added, so the message cannot be sent unheard.
    CoverNotifications notifications;
    const QByteArray cover = storefilestest::encodedPhoto(456, 256);
    enrichment->videoResult = [cover](const QString&) {
        LinkMediaEnrichment::VideoThumbnailResult result;
        result.data = cover;
        result.metadata.format = QStringLiteral("MPEG-4");
        result.metadata.duration = 12.5;
        result.metadata.codec = QStringLiteral("h264");
        result.metadata.isPlayable = true;
        return result;
    };
    const QString path = writeFile("clip.mp4", QByteArray(1000, 'v'));
    const auto id = addFiles({path});
    ASSERT_TRUE(id);
    EXPECT_EQ(store.record(*id).type, ClipRecordType::video);
    ASSERT_TRUE(pelutest::waitUntil([&] { return !notifications.about(*id).isEmpty(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(waitForSizes(*id, 2));  // size job and video job each raise it once

    const ClipRecord record = store.record(*id);
    const FileRecord& file = pelutest::fileAt(record, 0);
    EXPECT_EQ(file.size, 1000);
    EXPECT_EQ(file.videoThumbnail, cover);
    // Six fields joined by tabs: duration, format, two the fake left unset and so empty, codec,
    // and 1 for playable.
    EXPECT_EQ(file.videoMetadata, QStringLiteral("12.5\tMPEG-4\t\t\th264\t1"));
    const auto message = notifications.about(*id).first();
    EXPECT_EQ(message.recordID, *id);
    EXPECT_EQ(message.fileID, file.id);
    EXPECT_EQ(message.thumbnail, cover);
    EXPECT_EQ(message.videoMetadata, file.videoMetadata);
    EXPECT_EQ(enrichment->calls(), QStringList{QStringLiteral("video:") + path});
}

TEST_F(BackgroundFileJobTest, AVideoWithoutCoverStillGetsEmptyMetadata) {
    CoverNotifications notifications;
    const auto id = addFiles({writeFile("nothing.mp4", QByteArray())});  // empty: size stays 0
    ASSERT_TRUE(id);
    ASSERT_TRUE(pelutest::waitUntil([&] { return !notifications.about(*id).isEmpty(); }, std::chrono::seconds(20)));
    const ClipRecord record = store.record(*id);
    // Unset values keep their places as empty fields, so the five tabs remain and the last field
    // is 0 for not playable.
    EXPECT_EQ(pelutest::fileAt(record, 0).videoMetadata, QStringLiteral("\t\t\t\t\t0"));
    EXPECT_FALSE(pelutest::fileAt(record, 0).videoThumbnail);
    // With the size staying 0, just the video write raises the revision: 1 here, against 2 for the
    // clip of 1000 bytes above.
    EXPECT_EQ(record.renderRevisionValue(), 1);
    EXPECT_FALSE(notifications.about(*id).first().thumbnail);
}

TEST_F(BackgroundFileJobTest, NoVideoJobForFoldersSeveralVideosOrWithoutEnrichment) {
    const QString a = writeFile("a.mp4", "aaaa");
    const QString b = writeFile("b.mp4", "bb");
    // A folder whose name passes the fake's suffix check, so being a folder is what must rule it
    // out.
    QDir().mkpath(filePath("movies.mp4"));
    const auto two = addFiles({a, b});
    const auto folder = addFiles({filePath("movies.mp4")});
    const auto text = addFiles({writeFile("notes.txt", "n")});
    ASSERT_TRUE(two && folder && text);
    EXPECT_EQ(store.record(*two).type, ClipRecordType::files);
    EXPECT_EQ(store.record(*folder).type, ClipRecordType::files);
    EXPECT_EQ(store.record(*text).type, ClipRecordType::files);

    // Takes the enrichment away from the service. The fixture still holds the fake, so its call
    // list can be checked at the end.
    store.clips->setLinkMediaEnrichment({});
    const auto alone = addFiles({a});
    ASSERT_TRUE(alone);
    EXPECT_EQ(store.record(*alone).type, ClipRecordType::files);
    ASSERT_TRUE(waitForSizes(*alone));
    ASSERT_TRUE(waitForSizes(*two));
    EXPECT_TRUE(enrichment->calls().isEmpty());
}

TEST_F(BackgroundFileJobTest, VideoExtractionsShareTheFourPermits) {
    // Held calls keep their permits, which makes the limit visible: without the hold, quick
    // answers might never overlap.
    enrichment->holdCalls();
    QList<QUuid> ids;
    for (int i = 0; i < 6; ++i) {
        const auto id = addFiles({writeFile(QStringLiteral("v%1.mp4").arg(i), QByteArray(10, 'v'))});
        ASSERT_TRUE(id);
        ids.append(*id);
    }
    ASSERT_TRUE(pelutest::waitUntil([&] { return enrichment->inFlight() == 4; }));
    QThread::msleep(50);
    EXPECT_EQ(enrichment->calls().size(), 4);  // the other two wait for a permit

    enrichment->releaseOne();
    // One release ends one call, and its permit goes to a waiting video: calls started go from 4
    // to 5, while those in flight settle at 4 again.
    ASSERT_TRUE(pelutest::waitUntil([&] { return enrichment->calls().size() == 5; }));
    QThread::msleep(50);
    EXPECT_EQ(enrichment->inFlight(), 4);
    enrichment->openAll();
    for (const QUuid& id : ids) ASSERT_TRUE(waitForSizes(id, 2));
    // The peak is kept by the fake over the whole run, so it also covers the time after opening,
    // when the last videos start.
    EXPECT_EQ(enrichment->mostInFlight(), 4);
    EXPECT_EQ(limiter.availablePermits(), 4);
}

TEST_F(BackgroundFileJobTest, AClipDeletedMeanwhileIsLeftAlone) {
    CoverNotifications notifications;
    enrichment->videoResult = [](const QString&) {
        LinkMediaEnrichment::VideoThumbnailResult result;
        result.data = storefilestest::encodedPhoto(20, 10);
        return result;
    };
    enrichment->holdCalls();
    const auto id = addFiles({writeFile("short.mp4", "x")});
    ASSERT_TRUE(id);
    // The deletion has to come after the extraction began, so that the job ends up with a cover
    // for a clip that is gone.
    ASSERT_TRUE(pelutest::waitUntil([&] { return enrichment->inFlight() == 1; }));
    ASSERT_TRUE(store.clips->deleteRecord(*id, ClipRecordDeleteMode::permanent).result());
    enrichment->openAll();
    // The count drops when the fake returns, which is before the job has dealt with the answer.
    // Checking right away would pass even if the job wrote or notified later.
    ASSERT_TRUE(pelutest::waitUntil([&] { return enrichment->inFlight() == 0; }));
    // Let the write reach the worker, then the GUI thread.
    QThread::msleep(100);
    store.clips->activeLinkEnrichmentCount().waitForFinished();
    // The condition is never true, so this simply uses up its 100 ms; the result is ignored for
    // that reason.
    pelutest::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(store.queries.record(*id));
    EXPECT_TRUE(notifications.about(*id).isEmpty());
}

}  // namespace
