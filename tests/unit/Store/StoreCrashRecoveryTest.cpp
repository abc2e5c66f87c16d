/*
 * Checks that a clip store survives its writer being killed in the middle of its work. A forked
 * child adds clips without pause and sends each finished id through a pipe; the parent gathers the
 * ids, kills the child and drains the pipe. It then reopens the same file and compares what is
 * stored with what was reported.
 */
#include "Services/Store/ClipRecordStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child: writes text clips through the clip store in a loop and reports
// each committed id on the pipe, until it is killed.
[[noreturn]] void writeUntilKilled(const QString& storeFile, int reportFd) {
    auto container = ModelContainer::openFile(storeFile);
    auto service = ClipRecordStorageService::create(container);
    const QString body = QStringLiteral("crash test line\n").repeated(400);
    for (int i = 0;; ++i) {
        const auto id = service->addText(ClipRecordSource::pelu(), body + QString::number(i), false).result();
        if (!id) continue;
        // Sent only after result() has returned an id, so the parent never expects a clip whose
        // add had not finished.
        const QByteArray line = StoreDatabase::uuidText(*id).toLatin1() + '\n';
        if (::write(reportFd, line.constData(), static_cast<size_t>(line.size())) < 0) _exit(1);
    }
}

}  // namespace

TEST(StoreCrashRecovery, KilledWriterLeavesAnIntactStoreWithEveryCommittedClip) {
    QTemporaryDir folder;
    const QString storeFile = folder.filePath(QStringLiteral("Pelu.store"));
    ModelContainer::openFile(storeFile);  // create the schema first

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        writeUntilKilled(storeFile, fds[1]);
    }
    ::close(fds[1]);

    QSet<QString> committed;
    QByteArray pending;
    QDeadlineTimer deadline(20000);
    bool killed = false;
    for (;;) {
        // If the 20 seconds run out first, the child is killed all the same and the check for 300
        // ids below fails.
        if (!killed && (committed.size() >= 300 || deadline.hasExpired())) {
            ::kill(child, SIGKILL);
            killed = true;
        }
        pollfd p{fds[0], POLLIN, 0};
        // The 100 ms timeout brings the loop back to the deadline even when the child reports
        // nothing.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        // Reading goes on after the kill until end of file, so ids still in the pipe count too.
        if (n <= 0) break;  // the child is gone
        pending.append(buffer, static_cast<qsizetype>(n));
        qsizetype newline;
        // A read may end inside an id; the rest stays in pending until its newline arrives.
        while ((newline = pending.indexOf('\n')) >= 0) {
            committed.insert(QString::fromLatin1(pending.left(newline)));
            pending.remove(0, newline + 1);
        }
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(committed.size(), 300) << "the writer made too little progress";

    auto container = ModelContainer::openFile(storeFile);
    auto db = container->openConnection(StoreDatabase::Mode::ReadOnly);
    auto check = db->prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text(0), QStringLiteral("ok"));
    auto foreignKeys = db->prepare("PRAGMA foreign_key_check");
    EXPECT_FALSE(foreignKeys.step());

    ClipRecordQueries queries(container);
    QSet<QString> stored;
    for (const ClipRecord& r : queries.allRecords()) stored.insert(r.idText());
    for (const QString& id : committed) EXPECT_TRUE(stored.contains(id)) << id.toStdString();
    // More may be stored than reported: the kill can fall between a commit and its report.
    EXPECT_GE(stored.size(), committed.size());
}
