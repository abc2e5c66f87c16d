#pragma once

#include "Storage/Clips/StoreDatabase.h"
#include "Storage/Clips/StoreFileProblem.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The one store of the process: either the SQLite file <support>/Data/Pelu.store
// or, when that cannot be opened, an in-memory database shared by every
// connection of the process. Services and views open their own connections on it.
//
// Schema (version 1.0.0, recorded in the table PeluMetadata, which also notes
// whether the sample data was given):
//   ClipSpace, ClipRecord (+ ClipRecordExternalData for its image bytes),
//   FileRecord (+ FileRecordExternalData for video covers), UsageEvent.
// Byte fields live in the *ExternalData tables so that list queries never read them.
class ModelContainer {
public:
    static constexpr const char* schemaVersion = "1.0.0";

    // Opens or creates the store file (a new one is readable by its owner
    // only). A file that is not a database, holds another schema version
    // (StoreVersionError) or tables of something else is never written:
    // StoreError is thrown and the file stays as it was, with no journal
    // left beside it that the attempt made.
    static std::shared_ptr<ModelContainer> openFile(const QString& storeFilePath);
    // A fresh in-memory store with its own name (tests make as many as they like).
    static std::shared_ptr<ModelContainer> inMemory();

    ~ModelContainer();
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;

    bool isInMemory() const { return m_inMemory; }
    // The store file's path; empty for the in-memory store.
    QString storeFilePath() const;
    // What sqlite opens: the file path or the memdb URI.
    QString location() const;

    // A new connection with the store's pragmas. ReadOnly connections are what
    // views read through. Throws StoreError. While the integrity check runs,
    // a ReadWrite connection is made only once it has found the file sound.
    std::unique_ptr<StoreDatabase> openConnection(StoreDatabase::Mode mode = StoreDatabase::Mode::ReadWrite) const;

    // Checks the store file (PRAGMA quick_check) on a thread of its own, so the
    // start does not wait for it. Nothing writes to the file until the check
    // has found it sound. A damaged file is left exactly as it is: the store
    // goes on in memory, and `onDamaged` is called (on the checking thread)
    // with the file's path. Does nothing for the in-memory store.
    void startIntegrityCheck(std::function<void(const QString& path)> onDamaged);
    // Waits for the check's verdict (tests, benchmarks).
    void waitForIntegrityCheck() const;
    // Grows when the store moves to memory: holders of connections open anew.
    int generation() const { return m_generation.load(); }
    // The damaged store file that the run no longer uses; empty while none.
    QString damagedStoreFilePath() const;

    // Whether a file's check found damage (SQLite's quick_check; throws StoreError
    // when the file cannot be read at all, which callers take as damage too).
    static bool isSound(StoreDatabase& db);
    // Whether a StoreError's code says the file is damaged or no database.
    static bool isDamageCode(int sqliteCode);

    // Whether the store was given the first-run sample data (a store from
    // before this was noted counts as given when it holds a clip or a space).
    // The seeding notes it in its own transaction, so that a store copied
    // into a new home is not seeded twice.
    static bool hasSampleData(StoreDatabase& db);
    static void noteSampleData(StoreDatabase& db);

private:
    ModelContainer(QString location, bool inMemory);
    static void createSchema(StoreDatabase& db);
    void moveToMemory();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_verdict;
    QString m_location;
    QString m_damagedPath;
    std::atomic<bool> m_inMemory;
    std::atomic<int> m_generation{0};
    bool m_checking = false;
    std::thread m_checker;
    std::unique_ptr<StoreDatabase> m_keepAlive;  // keeps memdb alive and the WAL files in place
};

// Opens <appSupportFolder>/Data/Pelu.store (creating the folders, 0700), or logs
// why it cannot and returns the in-memory store. The support folder and
// everything in it is first made private to the user (see PrivateFiles). Ends
// the process when not even the in-memory store can be made. An opened file is
// checked in the background (startIntegrityCheck). `onProblem` is told, with
// the file's path, whenever the run keeps its clips in memory instead: the
// file is damaged (at once or in the check), of another version, or cannot
// be written.
std::shared_ptr<ModelContainer> createModelContainer(const QString& appSupportFolder, StoreProblemHandler onProblem);
std::shared_ptr<ModelContainer> createModelContainer(const QString& appSupportFolder);
// The same in Constants::appSupportURL().
std::shared_ptr<ModelContainer> createModelContainer();
