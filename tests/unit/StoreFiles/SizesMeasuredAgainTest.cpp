#include "StoreFilesFixture.h"

#include "Services/Store/ClipRecordBackgroundJobs.h"
#include "Storage/Clips/ClipRecordTable.h"

#include <sys/stat.h>

namespace {

using storefilestest::StoreFilesTest;

// Stores that start over a database holding file entries whose size a stop
// may have left at 0, with every permit of the file work limiter taken until
// a test hands them back.
class SizesMeasuredAgainTest : public StoreFilesTest {
protected:
    struct Entry {
        QString path;
        qint64 storedSize = 0;
        bool isDirectory = false;
    };

    SizesMeasuredAgainTest() {
        // The fixture's own store has looked at its empty database.
        store.clips->isSearchIndexComplete().waitForFinished();
        for (int i = 0; i < ClipRecordBackgroundWorkLimiter::defaultPermits; ++i) limiter.acquire();
    }
    ~SizesMeasuredAgainTest() override { releasePermits(); }

    void releasePermits() {
        for (; held > 0; --held) limiter.release();
    }

    // A files clip written as a capture whose measuring was cut short leaves it.
    QUuid insertFilesClip(const QList<Entry>& entries) {
        ClipRecord record = ClipRecord::create(ClipRecordType::files);
        record.sourceApp = store.source.name;
        record.sourceAppId = store.source.appId;
        QList<FileRecord> files;
        for (const Entry& entry : entries) {
            files.append(FileRecord(QUuid::createUuid(), entry.path, entry.storedSize, QDateTime::currentDateTime(),
                                    entry.isDirectory));
        }
        record.files = files;
        auto db = store.container->openConnection();
        db->transaction([&] { ClipRecordTable::insert(*db, record); });
        return record.id;
    }

    // A clip store started over the test's database, as the next start of
    // the program makes it; returns once its worker has gone through what
    // it queued at its start, so the jobs it started are running.
    std::shared_ptr<ClipRecordStorageService> startStore() {
        auto clips = ClipRecordStorageService::create(store.container);
        clips->isSearchIndexComplete().waitForFinished();
        return clips;
    }

    ClipRecordBackgroundWorkLimiter& limiter = ClipRecordStorageService::backgroundFileWorkLimiter();
    int held = ClipRecordBackgroundWorkLimiter::defaultPermits;
};

TEST_F(SizesMeasuredAgainTest, FoldersAndNonEmptyFilesLeftAtZeroAreMeasuredAtStart) {
    QDir().mkpath(filePath("photos/empty-album"));
    writeFile("photos/a.jpg", QByteArray(300, 'a'));
    writeFile("photos/2024/b.jpg", QByteArray(4000, 'b'));
    const QString notes = writeFile("notes.txt", QByteArray(25, 'n'));
    const QString kept = writeFile("kept.txt", QByteArray(90, 'k'));
    const QString empty = writeFile("empty.txt", QByteArray());
    const QString pipe = filePath("pipe");
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);

    // Nothing of these holds anything to measure: a store that starts over
    // them ends its pass without waiting for a permit.
    const QUuid nothing = insertFilesClip(
        {{empty}, {filePath("gone.txt")}, {filePath("gone-folder"), 0, true}, {pipe}});
    {
        const auto first = startStore();
        EXPECT_TRUE(ClipRecordStorageService::waitForBackgroundJobs(std::chrono::seconds(30)));
        EXPECT_EQ(limiter.waiterCount(), 0);
    }

    const QUuid measured = insertFilesClip({{filePath("photos"), 0, true}, {notes}, {kept, 12}, {empty}});
    const auto second = startStore();
    // The folder and the file wait for the limiter as every measuring does.
    ASSERT_TRUE(pelutest::waitUntil([&] { return limiter.waiterCount() == 2; }));
    EXPECT_EQ(store.record(measured).renderRevisionValue(), 0);
    releasePermits();
    ASSERT_TRUE(waitForSizes(measured));
    ASSERT_TRUE(ClipRecordStorageService::waitForBackgroundJobs(std::chrono::seconds(30)));
    second->isSearchIndexComplete().waitForFinished();  // the last write is in

    const ClipRecord record = store.record(measured);
    const struct {
        const char* what;
        qint64 size;
    } expected[] = {
        {"the folder: the files below it", 4300},
        {"the file", 25},
        {"a size that was measured stays as it was", 12},
        {"the empty file", 0},
    };
    for (qsizetype i = 0; i < qsizetype(std::size(expected)); ++i) {
        EXPECT_EQ(pelutest::fileAt(record, i).size, expected[i].size) << expected[i].what;
    }
    EXPECT_EQ(record.renderRevisionValue(), 1);  // one write for the clip
    const ClipRecord untouched = store.record(nothing);
    EXPECT_EQ(untouched.renderRevisionValue(), 0);
    for (const FileRecord& file : untouched.files.value_or(QList<FileRecord>())) EXPECT_EQ(file.size, 0);
}

TEST_F(SizesMeasuredAgainTest, TwoStoresStartingTogetherMeasureAFolderOnce) {
    writeFile("music/track.ogg", QByteArray(700, 't'));
    const QUuid id = insertFilesClip({{filePath("music"), 0, true}});
    // Two stores over one database, as the sample data's store beside the
    // program's: each looks for sizes left at 0 as it starts.
    const auto first = startStore();
    const auto second = startStore();
    // One of them has the folder and waits for a permit; the other's pass
    // has nothing left to do and ends.
    EXPECT_TRUE(pelutest::waitUntil(
        [&] { return limiter.waiterCount() == 1 && ClipRecordBackgroundJobs::runningCount() == 1; }))
        << "waiting: " << limiter.waiterCount() << ", running: "
        << ClipRecordBackgroundJobs::running().join(QStringLiteral("; ")).toStdString();
    releasePermits();
    ASSERT_TRUE(waitForSizes(id));
    ASSERT_TRUE(ClipRecordStorageService::waitForBackgroundJobs(std::chrono::seconds(30)));
    EXPECT_EQ(pelutest::fileAt(store.record(id), 0).size, 700);
}

}  // namespace
