#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "StoreTestSupport.h"
#include "support/Reads.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>

namespace {

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArrayLiteral("(none)");
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// What was told about damage, from whichever thread told it.
struct DamageReports {
    std::mutex mutex;
    QStringList paths;
    QList<StoreFileProblem> problems;
    StoreProblemHandler callback() {
        return [this](StoreFileProblem problem, const QString& path) {
            std::lock_guard lock(mutex);
            paths.append(path);
            problems.append(problem);
        };
    }
    QStringList taken() {
        std::lock_guard lock(mutex);
        return paths;
    }
};

// A support folder whose store holds `count` clips, closed and folded into one file.
QString makeStore(const QTemporaryDir& support, int count) {
    {
        auto container = createModelContainer(support.path());
        auto clips = ClipRecordStorageService::create(container);
        QList<QFuture<std::optional<QUuid>>> inserts;
        for (int i = 0; i < count; ++i)
            inserts.append(clips->addText(ClipRecordSource::pelu(), QStringLiteral("clip number %1 ").arg(i).repeated(8), false));
        for (auto& insert : inserts) insert.waitForFinished();
    }
    return support.filePath(QStringLiteral("Data/Pelu.store"));
}

// Zeroes the second half of the last page of clip rows, as a write cut short
// leaves it (the search index's pages may lie after it in the file).
void damageLastClipPage(const QString& path) {
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        StoreDatabase db(path, StoreDatabase::Mode::ReadOnly, false);
        auto s = db.prepare("SELECT max(pageno) FROM dbstat WHERE name = 'ClipRecord'");
        auto size = db.prepare("PRAGMA page_size");
        ASSERT_TRUE(s.step() && size.step());
        page = s.int64(0);
        pageSize = size.int64(0);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((page - 1) * pageSize + pageSize / 2));
    ASSERT_EQ(file.write(QByteArray(pageSize / 2, '\0')), pageSize / 2);
}

}  // namespace

// A store damaged inside its last page of clips still opens; the check after the start
// finds the damage, the file is never written again, the run goes on in
// memory, and the user is told where the file is.
TEST(StoreIntegrity, DamageFoundAfterTheStartMovesTheRunToMemoryAndLeavesTheFileAlone) {
    QTemporaryDir support;
    const QString path = makeStore(support, 2000);
    damageLastClipPage(path);
    const QByteArray before = digest(path);

    DamageReports reports;
    auto container = createModelContainer(support.path(), reports.callback());
    auto clips = ClipRecordStorageService::create(container);
    // A capture made before the verdict waits for it, then goes to memory.
    const auto id = clips->addText(ClipRecordSource::pelu(), QStringLiteral("after the damage"), false).result();
    container->waitForIntegrityCheck();
    ASSERT_TRUE(id);
    EXPECT_TRUE(container->isInMemory());
    EXPECT_EQ(container->damagedStoreFilePath(), path);
    EXPECT_EQ(reports.taken(), QStringList{path});
    EXPECT_EQ(reports.problems, QList<StoreFileProblem>{StoreFileProblem::damaged});
    ClipRecordQueries queries(container);
    ASSERT_EQ(queries.history().size(), 1);
    EXPECT_EQ(pelutest::elementOrFail(queries.history(), 0, QStringLiteral("history")).text, QStringLiteral("after the damage"));

    clips.reset();
    container.reset();
    EXPECT_EQ(digest(path), before);
    // Nothing waits in a log to be folded into it either.
    EXPECT_LE(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
}

// A store damaged so early that it cannot be opened is told about too; a
// sound store is not, and keeps being written.
TEST(StoreIntegrity, UnopenableDamageIsToldAndASoundStoreIsKept) {
    {
        QTemporaryDir support;
        const QString path = makeStore(support, 300);
        QFile::resize(path, QFileInfo(path).size() - 3 * 4096 - 100);
        const QByteArray before = digest(path);
        DamageReports reports;
        auto container = createModelContainer(support.path(), reports.callback());
        container->waitForIntegrityCheck();
        EXPECT_TRUE(container->isInMemory());
        EXPECT_EQ(reports.taken(), QStringList{path});
        EXPECT_EQ(reports.problems, QList<StoreFileProblem>{StoreFileProblem::damaged});
        container.reset();
        EXPECT_EQ(digest(path), before);
    }
    {
        QTemporaryDir support;
        const QString path = makeStore(support, 300);
        DamageReports reports;
        auto container = createModelContainer(support.path(), reports.callback());
        auto clips = ClipRecordStorageService::create(container);
        ASSERT_TRUE(clips->addText(ClipRecordSource::pelu(), QStringLiteral("one more"), false).result());
        container->waitForIntegrityCheck();
        EXPECT_FALSE(container->isInMemory());
        EXPECT_TRUE(reports.taken().isEmpty());
        EXPECT_EQ(ClipRecordQueries(container).historyCount(), 301);
    }
}
