#include "Storage/Clips/ModelContainer.h"

#include "Storage/Clips/ClipRecordSearchIndex.h"
#include "Storage/Clips/StoreChangeNotifier.h"
#include "Storage/Clips/StoreVersionError.h"
#include "Base/Constants.h"
#include "Base/Logging.h"
#include "Base/PrivateFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>

PELU_LOGGING_CATEGORY(lcModel, "model-configuration")

namespace {

const char* const schemaSQL = R"SQL(
CREATE TABLE PeluMetadata(
    key TEXT PRIMARY KEY NOT NULL,
    value TEXT NOT NULL
);
CREATE TABLE ClipSpace(
    id TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    icon TEXT NOT NULL,
    iconType TEXT NOT NULL,
    sortOrder REAL NOT NULL,
    createdAt INTEGER NOT NULL
);
CREATE TABLE ClipRecord(
    id TEXT NOT NULL UNIQUE,
    type TEXT NOT NULL,
    createdAt INTEGER NOT NULL,
    lastPasteAt INTEGER NOT NULL,
    pasteCount INTEGER NOT NULL,
    renderRevision INTEGER,
    space TEXT REFERENCES ClipSpace(id) ON DELETE SET NULL,
    spaceAddedAt INTEGER,
    hiddenInHistory INTEGER,
    sourceApp TEXT,
    sourceAppBundleId TEXT,
    text TEXT,
    textCount INTEGER,
    imageHeight INTEGER,
    imageWidth INTEGER,
    imageFilePath TEXT,
    imageFormat TEXT,
    richText TEXT,
    richTextFormat TEXT,
    color TEXT,
    colorFormat TEXT,
    linkTitle TEXT,
    linkFaviconFilePath TEXT
);
CREATE INDEX ClipRecord_lastPasteAt ON ClipRecord(lastPasteAt);
CREATE INDEX ClipRecord_hiddenInHistory_lastPasteAt ON ClipRecord(hiddenInHistory, lastPasteAt);
CREATE INDEX ClipRecord_spaceAddedAt_lastPasteAt_createdAt ON ClipRecord(spaceAddedAt, lastPasteAt, createdAt);
CREATE INDEX ClipRecord_space_list ON ClipRecord(space, spaceAddedAt, lastPasteAt, createdAt);
CREATE TABLE ClipRecordExternalData(
    record TEXT NOT NULL UNIQUE REFERENCES ClipRecord(id) ON DELETE CASCADE,
    imageThumbnail BLOB,
    linkImage BLOB,
    linkFavicon BLOB
);
CREATE TABLE FileRecord(
    id TEXT NOT NULL UNIQUE,
    record TEXT NOT NULL REFERENCES ClipRecord(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    path TEXT NOT NULL,
    size INTEGER NOT NULL,
    createdAt INTEGER NOT NULL,
    isDirectory INTEGER NOT NULL,
    videoMetadata TEXT
);
CREATE INDEX FileRecord_record ON FileRecord(record, position);
CREATE TABLE FileRecordExternalData(
    file TEXT NOT NULL UNIQUE REFERENCES FileRecord(id) ON DELETE CASCADE,
    videoThumbnail BLOB
);
CREATE TABLE UsageEvent(
    id TEXT NOT NULL UNIQUE,
    timestamp INTEGER NOT NULL,
    year INTEGER NOT NULL,
    month INTEGER NOT NULL,
    day INTEGER NOT NULL,
    hour INTEGER NOT NULL,
    dayKey TEXT NOT NULL,
    type TEXT NOT NULL,
    recordID TEXT,
    contentType TEXT,
    sourceApp TEXT,
    sourceAppBundleId TEXT,
    targetApp TEXT,
    targetAppBundleId TEXT
);
CREATE INDEX UsageEvent_timestamp ON UsageEvent(timestamp);
)SQL";

qint64 tableCount(StoreDatabase& db) {
    auto stmt = db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    return stmt.step() ? stmt.int64(0) : 0;
}

// Throws when an existing store cannot be used as it is. A database without
// our schema version (none, another one, or another program's tables) is no
// store of ours: it is reported as SQLITE_NOTADB, so that the run tells the
// user as it tells of a damaged file, since its clips are not kept either.
void checkExistingStore(StoreDatabase& db) {
    if (tableCount(db) == 0) return;  // an empty database: the schema is created
    auto hasMeta = db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'PeluMetadata'");
    if (!hasMeta.step() || hasMeta.int64(0) == 0)
        throw StoreError(QStringLiteral("the database holds tables of another program"), SQLITE_NOTADB);
    auto version = db.prepare("SELECT value FROM PeluMetadata WHERE key = 'schemaVersion'");
    const QString found = version.step() ? version.text(0) : QString();
    if (found.isEmpty())
        throw StoreError(QStringLiteral("schema version (none) is not %1").arg(QLatin1String(ModelContainer::schemaVersion)),
                         SQLITE_NOTADB);
    if (found != QLatin1String(ModelContainer::schemaVersion))
        throw StoreVersionError(
            QStringLiteral("schema version %1 is not %2").arg(found, QLatin1String(ModelContainer::schemaVersion)),
            SQLITE_NOTADB);
}

// Removes the journal files that an attempt to open the store made beside it
// (a read-only look at a WAL store makes an empty log and its index): a file
// that is not used must be left as it was found.
class JournalLeftovers {
public:
    explicit JournalLeftovers(const QString& storeFilePath)
        : m_wal(storeFilePath + QStringLiteral("-wal")),
          m_shm(storeFilePath + QStringLiteral("-shm")),
          m_hadWal(QFileInfo::exists(m_wal)),
          m_hadShm(QFileInfo::exists(m_shm)) {}

    // Every connection to the file is closed by now.
    void remove() const {
        const QFileInfo wal(m_wal);
        if (!m_hadWal && wal.exists() && wal.isFile() && wal.size() == 0) QFile::remove(m_wal);
        if (!m_hadShm && QFileInfo(m_shm).isFile()) QFile::remove(m_shm);
    }

private:
    QString m_wal;
    QString m_shm;
    bool m_hadWal;
    bool m_hadShm;
};

}  // namespace

ModelContainer::ModelContainer(QString location, bool inMemory)
    : m_location(std::move(location)), m_inMemory(inMemory) {}

ModelContainer::~ModelContainer() {
    if (m_checker.joinable()) m_checker.join();
}

QString ModelContainer::storeFilePath() const {
    std::lock_guard lock(m_mutex);
    return m_inMemory ? QString() : m_location;
}

QString ModelContainer::location() const {
    std::lock_guard lock(m_mutex);
    return m_location;
}

QString ModelContainer::damagedStoreFilePath() const {
    std::lock_guard lock(m_mutex);
    return m_damagedPath;
}

bool ModelContainer::isDamageCode(int sqliteCode) {
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool ModelContainer::isSound(StoreDatabase& db) {
    auto s = db.prepare("PRAGMA quick_check");
    if (!s.step() || s.text(0) != QLatin1String("ok")) return false;
    return !s.step();
}

void ModelContainer::startIntegrityCheck(std::function<void(const QString& path)> onDamaged) {
    QString path;
    {
        std::lock_guard lock(m_mutex);
        if (m_inMemory || m_checking || m_checker.joinable()) return;
        m_checking = true;
        path = m_location;
    }
    m_checker = std::thread([this, path, onDamaged = std::move(onDamaged)] {
        QElapsedTimer timer;
        timer.start();
        bool sound = false;
        QString failure;
        try {
            StoreDatabase db(path, StoreDatabase::Mode::ReadOnly, false);
            sound = isSound(db);
        } catch (const StoreError& error) {
            failure = error.message();
        }
        if (sound) {
            qCInfo(lcModel).noquote() << QStringLiteral("✅ 存储完整性检查通过（%1 ms）").arg(timer.elapsed());
        } else {
            qCCritical(lcModel).noquote() << "❌ 存储文件已损坏，保留原文件不再写入，改用内存存储:" << path
                                          << failure;
            moveToMemory();
        }
        if (!sound) {
            // Told before anyone waiting for the verdict goes on, so whoever
            // sees the store in memory also finds the damage reported.
            StoreChangeNotifier::shared().post({QUuid()});  // the lists read the new store
            if (onDamaged) onDamaged(path);
        }
        {
            std::lock_guard lock(m_mutex);
            m_checking = false;
        }
        m_verdict.notify_all();
    });
}

void ModelContainer::waitForIntegrityCheck() const {
    std::unique_lock lock(m_mutex);
    m_verdict.wait(lock, [&] { return !m_checking; });
}

void ModelContainer::moveToMemory() {
    const QString uri = QStringLiteral("file:/pelu-fallback-%1?vfs=memdb").arg(QUuid::createUuid().toString(QUuid::Id128));
    std::unique_ptr<StoreDatabase> memory;
    try {
        memory = std::make_unique<StoreDatabase>(uri, StoreDatabase::Mode::ReadWrite, true);
        createSchema(*memory);
    } catch (const StoreError&) {
        std::abort();  // as at the start: without even a store in memory nothing can run
    }
    std::unique_ptr<StoreDatabase> file;
    {
        std::lock_guard lock(m_mutex);
        file = std::move(m_keepAlive);
        m_keepAlive = std::move(memory);
        m_damagedPath = m_location;
        m_location = uri;
        m_inMemory = true;
        ++m_generation;
    }
    // Closing the last writer of a WAL store would fold the log into the file.
    if (file) file->leaveFileUntouchedOnClose();
    qCWarning(lcModel) << "⚠️ 回退到内存存储，剪贴板历史将不会被保存";
}

void ModelContainer::createSchema(StoreDatabase& db) {
    db.transaction([&] {
        if (tableCount(db) != 0) {
            checkExistingStore(db);
            // A store from before the search index gets it; its clips are indexed in the background.
            ClipRecordSearchIndex::ensure(db);
            return;
        }
        db.exec(schemaSQL);
        ClipRecordSearchIndex::create(db);
        auto stmt = db.prepare("INSERT INTO PeluMetadata(key, value) VALUES ('schemaVersion', ?)");
        stmt.bind(1, QString::fromLatin1(schemaVersion)).run();
        // A new store: its sample data is still to come, whatever is captured first.
        db.prepare("INSERT INTO PeluMetadata(key, value) VALUES ('sampleData', 'pending')").run();
    });
}

bool ModelContainer::hasSampleData(StoreDatabase& db) {
    auto s = db.prepare("SELECT value FROM PeluMetadata WHERE key = 'sampleData'");
    if (s.step()) return s.text(0) == QLatin1String("seeded");
    // A store from before this was noted: one that holds anything was seeded then.
    auto used = db.prepare("SELECT EXISTS(SELECT 1 FROM ClipRecord) OR EXISTS(SELECT 1 FROM ClipSpace)");
    return used.step() && used.int64(0) != 0;
}

void ModelContainer::noteSampleData(StoreDatabase& db) {
    db.prepare("INSERT INTO PeluMetadata(key, value) VALUES ('sampleData', 'seeded') "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .run();
}

std::shared_ptr<ModelContainer> ModelContainer::openFile(const QString& storeFilePath) {
    const QFileInfo info(storeFilePath);
    if (info.exists() && !info.isFile()) throw StoreError(QStringLiteral("%1 is not a file").arg(storeFilePath));
    const JournalLeftovers leftovers(storeFilePath);
    try {
        if (info.exists() && info.size() > 0) {
            // Look before writing anything: a read-only connection never changes the file.
            StoreDatabase probe(storeFilePath, StoreDatabase::Mode::ReadOnly, false);
            checkExistingStore(probe);
        }
        // A new file starts private; its journals take its mode.
        PrivateFiles::createPrivateFile(storeFilePath);
        std::shared_ptr<ModelContainer> container(new ModelContainer(storeFilePath, false));
        auto db = std::make_unique<StoreDatabase>(storeFilePath, StoreDatabase::Mode::ReadWrite, true);
        db->exec("PRAGMA journal_mode = WAL");
        db->exec("PRAGMA synchronous = NORMAL");
        createSchema(*db);
        container->m_keepAlive = std::move(db);
        return container;
    } catch (const StoreError&) {
        leftovers.remove();
        throw;
    }
}

std::shared_ptr<ModelContainer> ModelContainer::inMemory() {
    static std::atomic<int> counter{0};
    // A name starting with "/" makes the memdb database shared by every
    // connection of the process that opens the same name.
    const QString uri = QStringLiteral("file:/pelu-fallback-%1-%2?vfs=memdb")
                            .arg(QUuid::createUuid().toString(QUuid::Id128))
                            .arg(counter.fetch_add(1));
    std::shared_ptr<ModelContainer> container(new ModelContainer(uri, true));
    auto db = std::make_unique<StoreDatabase>(uri, StoreDatabase::Mode::ReadWrite, true);
    createSchema(*db);
    container->m_keepAlive = std::move(db);
    return container;
}

std::unique_ptr<StoreDatabase> ModelContainer::openConnection(StoreDatabase::Mode mode) const {
    QString location;
    bool inMemory = false;
    {
        std::unique_lock lock(m_mutex);
        if (mode == StoreDatabase::Mode::ReadWrite) m_verdict.wait(lock, [&] { return !m_checking; });
        location = m_location;
        inMemory = m_inMemory;
    }
    auto db = std::make_unique<StoreDatabase>(location, mode, false);
    if (!inMemory && mode == StoreDatabase::Mode::ReadWrite) db->exec("PRAGMA synchronous = NORMAL");
    return db;
}

std::shared_ptr<ModelContainer> createModelContainer(const QString& appSupportFolder, StoreProblemHandler onProblem) {
    const QString dataFolder = QDir(appSupportFolder).filePath(QStringLiteral("Data"));
    const QString storeFile = QDir(dataFolder).filePath(QStringLiteral("Pelu.store"));
    QString failure;
    StoreFileProblem problem = StoreFileProblem::unwritable;
    // The history is the user's alone: a support folder made before it was
    // kept private is tightened (never widened) before anything is read.
    if (PrivateFiles::makeFolder(appSupportFolder)) PrivateFiles::tightenTree(appSupportFolder);
    if (!PrivateFiles::makeFolder(dataFolder)) {
        failure = QStringLiteral("无法创建文件夹 %1").arg(dataFolder);
    } else {
        try {
            const bool existed = QFileInfo(storeFile).size() > 0;
            auto container = ModelContainer::openFile(storeFile);
            qCInfo(lcModel).noquote() << "✅ 持久化存储已就绪:" << storeFile;
            if (existed) {
                container->startIntegrityCheck([onProblem](const QString& path) {
                    if (onProblem) onProblem(StoreFileProblem::damaged, path);
                });
            }
            return container;
        } catch (const StoreVersionError& error) {
            failure = error.message();
            problem = StoreFileProblem::otherVersion;
        } catch (const StoreError& error) {
            failure = error.message();
            if (ModelContainer::isDamageCode(error.sqliteCode())) problem = StoreFileProblem::damaged;
        }
    }
    qCCritical(lcModel).noquote() << "❌ 创建持久化存储失败:" << failure;
    try {
        auto container = ModelContainer::inMemory();
        qCWarning(lcModel).noquote() << "⚠️ 回退到内存存储，剪贴板历史将不会被保存";
        // The run's clips are lost at quit: the user is told why, and where.
        if (onProblem) onProblem(problem, storeFile);
        return container;
    } catch (const StoreError&) {
        std::abort();
    }
}

std::shared_ptr<ModelContainer> createModelContainer(const QString& appSupportFolder) {
    return createModelContainer(appSupportFolder, {});
}

std::shared_ptr<ModelContainer> createModelContainer() { return createModelContainer(Constants::appSupportURL()); }
