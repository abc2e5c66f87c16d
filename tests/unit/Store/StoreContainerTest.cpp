/*
 * Checks how a store is opened, when it falls back to memory, and how its worker threads run and
 * stop. The opening tests prepare a folder, let `createModelContainer` decide, and then compare
 * both the container and the files on disk. The later tests put several services or workers on one
 * container and use futures and promises to fix the order in which threads meet.
 * `StoreWorker::allIdle()` looks at the workers of the whole process, so a test that leaves one
 * busy would disturb the next.
 */
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "StoreTestSupport.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

namespace {

// A file that cannot be opened gives an empty digest, so two missing files would compare as equal.
// The caller therefore checks the folder's listing as well.
QByteArray fileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Where `createModelContainer` is expected to put the store below the support folder. The tests
// that plant a file of their own depend on this path being the one it opens.
QString storePath(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("Data/Pelu.store")); }

}  // namespace

TEST(StoreContainer, FirstStartCreatesTheStoreAndReopenKeepsClips) {
    QTemporaryDir support;
    QUuid id;
    {
        // The block ends the first run: service and container go out of scope before the store is
        // opened again, so the clip must come from the file. `result()` makes sure the insert is
        // done by then.
        auto container = createModelContainer(support.path());
        ASSERT_FALSE(container->isInMemory());
        EXPECT_EQ(container->storeFilePath(), storePath(support));
        EXPECT_TRUE(QFile::exists(storePath(support)));
        auto service = ClipRecordStorageService::create(container);
        id = service->addText(ClipRecordSource::pelu(), QStringLiteral("kept"), false).result().value();
    }
    auto reopened = createModelContainer(support.path());
    ASSERT_FALSE(reopened->isInMemory());
    ClipRecordQueries queries(reopened);
    const auto record = queries.record(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text, QStringLiteral("kept"));
}

TEST(StoreContainer, UnusableFilesFallBackToMemoryAndStayUntouched) {
    const auto writeNonDatabase = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray("this is not a database, only some text that must stay as it is\n").repeated(100));
    };
    // As another version of Pelu leaves it: a WAL store, its log folded in at close.
    const auto writeOtherVersion = [](const QString& path) {
        StoreDatabase db(path, StoreDatabase::Mode::ReadWrite, true);
        // SQLite records WAL mode in the file itself, so whoever opens it next meets a WAL store.
        // The last connection to close normally removes the log and index, which leaves the single
        // file the test asks for.
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("CREATE TABLE PeluMetadata(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                "INSERT INTO PeluMetadata VALUES ('schemaVersion', '2.0.0');");
    };
    const auto writeForeignDatabase = [](const QString& path) {
        StoreDatabase db(path, StoreDatabase::Mode::ReadWrite, true);
        db.exec("CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES ('mine');");
    };
    // A store of ours whose version was lost.
    const auto writeWithoutVersion = [](const QString& path) {
        {
            // The inner block lets go of the service and container before the file is opened
            // directly to remove its version.
            auto container = ModelContainer::openFile(path);
            auto service = ClipRecordStorageService::create(container);
            ASSERT_TRUE(service->addText(ClipRecordSource::pelu(), QStringLiteral("kept in the file"), false).result());
        }
        StoreDatabase db(path, StoreDatabase::Mode::ReadWrite, false);
        db.exec("DELETE FROM PeluMetadata WHERE key = 'schemaVersion'");
    };
    // Only a store that names a different schema version counts as another version. A valid
    // database of someone else and a store that names no version are both reported as damaged,
    // like a file that is no database at all.
    const std::pair<std::function<void(const QString&)>, StoreFileProblem> cases[] = {
        {writeNonDatabase, StoreFileProblem::damaged},
        {writeOtherVersion, StoreFileProblem::otherVersion},
        {writeForeignDatabase, StoreFileProblem::damaged},
        {writeWithoutVersion, StoreFileProblem::damaged},
    };
    for (const auto& [write, expected] : cases) {
        QTemporaryDir support;
        QDir(support.path()).mkpath(QStringLiteral("Data"));
        write(storePath(support));
        const QByteArray before = fileDigest(storePath(support));
        const QStringList filesBefore = QDir(support.filePath(QStringLiteral("Data"))).entryList(QDir::Files);
        // If a writer left a log or index behind, the comparison at the end could not tell whose
        // it was, so the case must start with exactly one file.
        ASSERT_EQ(filesBefore, QStringList{QStringLiteral("Pelu.store")});

        // The run goes on in memory, and the user is told which file it left
        // alone and why: its clips would otherwise be lost without a word at quit.
        QStringList told;
        QList<StoreFileProblem> problems;
        auto container = createModelContainer(support.path(), [&](StoreFileProblem problem, const QString& path) {
            told.append(path);
            problems.append(problem);
        });
        ASSERT_TRUE(container->isInMemory());
        EXPECT_EQ(told, QStringList{storePath(support)});
        // Comparing whole lists also fixes the number of calls: a second report for the same file
        // would fail.
        EXPECT_EQ(problems, QList<StoreFileProblem>{expected});
        auto service = ClipRecordStorageService::create(container);
        const auto id = service->addText(ClipRecordSource::pelu(), QStringLiteral("in memory"), false).result();
        ASSERT_TRUE(id);
        ClipRecordQueries queries(container);
        EXPECT_EQ(queries.history().size(), 1);
        service.reset();
        container.reset();

        // The digest catches a change of any byte in the store, even one that keeps its size.
        EXPECT_EQ(fileDigest(storePath(support)), before);
        // Nothing was left beside it either (a look at a WAL store makes its log and index).
        EXPECT_EQ(QDir(support.filePath(QStringLiteral("Data"))).entryList(QDir::Files), filesBefore);
    }
}

TEST(StoreContainer, PlainFileNamedDataFallsBackToMemory) {
    QTemporaryDir support;
    QFile data(support.filePath(QStringLiteral("Data")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    // With a file in its place, the `Data` folder cannot be made, so the store has nowhere to go.
    // The file is closed first, so its content is on disk before the container looks.
    data.write("x");
    data.close();
    QList<StoreFileProblem> problems;
    auto container = createModelContainer(support.path(), [&](StoreFileProblem problem, const QString&) {
        problems.append(problem);
    });
    EXPECT_TRUE(container->isInMemory());
    // Told as a folder where the history cannot be saved.
    EXPECT_EQ(problems, QList<StoreFileProblem>{StoreFileProblem::unwritable});
    // The fallback must not clear the way by replacing the user's file with a folder.
    EXPECT_TRUE(QFileInfo(support.filePath(QStringLiteral("Data"))).isFile());
}

TEST(StoreContainer, InMemoryStoresAreSeparateAndSharedByTheirConnections) {
    StoreFixture a;
    StoreFixture b;
    // Written through the service and read through the queries of the same fixture, so the memory
    // store has to be shared within one container but not with the other.
    const QUuid id = a.addText(QStringLiteral("only in a"));
    EXPECT_TRUE(a.queries.record(id));
    EXPECT_FALSE(b.queries.record(id));
}

TEST(StoreContainer, ServicesWriteSideBySideWhileViewsRead) {
    for (bool inMemory : {false, true}) {
        QTemporaryDir support;
        auto container = inMemory ? ModelContainer::inMemory() : createModelContainer(support.path());
        ASSERT_EQ(container->isInMemory(), inMemory);
        auto clips = ClipRecordStorageService::create(container);
        ClipSpaceStorageService spaces(container);
        const QUuid space = spaces.createSpace(QStringLiteral("S"), QStringLiteral("x"), IconType::emoji).result().value();

        QList<QFuture<std::optional<QUuid>>> inserts;
        QList<QFuture<void>> moves;
        // All inserts are queued without waiting, so the clip service is still writing while the
        // loop below queues moves and reads counts.
        for (int i = 0; i < 300; ++i)
            inserts.append(clips->addText(ClipRecordSource::pelu(), QString::number(i), false));
        ClipRecordQueries queries(container);
        qint64 lastSeen = 0;
        for (auto& insert : inserts) {
            const auto id = insert.result();
            ASSERT_TRUE(id);
            // The move is queued only once its insert has returned an id, because the two services
            // do not wait for each other and the clip has to exist first.
            moves.append(spaces.moveRecordToSpace(*id, space));
            const qint64 seen = queries.historyCount();  // reads never go backwards
            EXPECT_GE(seen, lastSeen);
            lastSeen = seen;
        }
        for (auto& move : moves) move.waitForFinished();
        // Filing a clip does not take it out of the history, so the same 300 clips are counted in
        // both places.
        EXPECT_EQ(queries.historyCount(), 300);
        EXPECT_EQ(queries.spaceRecordCount(space), 300);
    }
}

TEST(StoreContainer, WorkerReleasedFromItsOwnJobFinishesItsQueue) {
    auto container = ModelContainer::inMemory();
    auto worker = std::make_unique<StoreWorker>(container, "pelu-test");
    // The job resets `worker` on another thread, so this thread submits through the plain pointer
    // and does not touch `worker` again until that job has finished.
    StoreWorker* raw = worker.get();
    // The release waits until the second job is queued: after it, `raw` is gone.
    std::promise<void> bothQueued;
    std::shared_future<void> ready = bothQueued.get_future().share();
    // The destructor runs on the worker's own thread here, where waiting for that thread to end
    // would never return. The job queued behind it must still run.
    QFuture<void> release = raw->submit<void>([&worker, ready] {
        ready.wait();
        worker.reset();
    });
    QFuture<int> queued = raw->submit<int>([] { return 7; });
    bothQueued.set_value();
    release.waitForFinished();
    // The result comes from a job that ran after its worker object was destroyed, so the queue has
    // to outlive the object.
    EXPECT_EQ(queued.result(), 7);
    EXPECT_FALSE(worker);
    // Its thread ends on its own after the last job's result is out: busy
    // until then, which a later test asking whether every worker is idle
    // would see.
    EXPECT_TRUE(pelutest::waitUntil([] { return StoreWorker::allIdle(); }, std::chrono::seconds(30)));
}

// The stop waits for the workers to be idle: a job queued behind a running
// one, and the continuation the running one hands to an object of this
// thread, are all done by then, so that object can go.
TEST(StoreContainer, WorkersAreIdleOnceTheirJobsAndContinuationsAreDone) {
    auto container = ModelContainer::inMemory();
    StoreWorker first(container, "pelu-test");
    StoreWorker second(container, "pelu-test");
    // The starting point must be quiet: a worker left over from an earlier test would make the
    // later busy checks pass for the wrong reason.
    EXPECT_TRUE(StoreWorker::allIdle());

    std::promise<void> release;
    // A shared future can be copied into several jobs, so one `set_value()` lets the blocked jobs
    // on both workers go.
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> start;
    std::future<void> started = start.get_future();
    QObject receiver;
    bool continued = false;
    first
        .submit<void>([released, &start] {
            start.set_value();
            released.wait();
        })
        .then(&receiver, [&] { continued = true; });
    // Waits until the first job has really begun. Otherwise the next check might see a job that is
    // still queued, not one that is running.
    started.wait();
    EXPECT_FALSE(StoreWorker::allIdle()) << "a job runs, none is queued";
    QFuture<int> queued = second.submit<int>([released] {
        released.wait();
        return 7;
    });
    // Cannot start before the blocked job ahead of it on the same worker is done, so it is still
    // queued when idleness is checked.
    QFuture<int> behind = second.submit<int>([] { return 8; });
    EXPECT_FALSE(StoreWorker::allIdle());

    release.set_value();
    ASSERT_TRUE(pelutest::waitUntil(
        [] {
            // The continuation belongs to an object of this thread and is delivered through its
            // event loop. Polling without processing events would leave it waiting.
            QCoreApplication::processEvents();
            return StoreWorker::allIdle();
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(queued.result(), 7);
    EXPECT_EQ(behind.result(), 8);
    // One more turn delivers a continuation that was already posted when the workers were found
    // idle.
    QCoreApplication::processEvents();
    EXPECT_TRUE(continued);
}
