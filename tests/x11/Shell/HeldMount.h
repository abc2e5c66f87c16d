#pragma once

// The file system of pelu_held_mount (tests/helpers/HeldMount.cpp) on a
// folder, as a network mount that hangs, for as long as it lives.
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <csignal>
#include <sys/mount.h>

namespace shelltest {

class HeldMount {
public:
    explicit HeldMount(QString mountPoint) : mountPoint_(std::move(mountPoint)) {}
    ~HeldMount() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
            if (!process_.waitForFinished(30'000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
        // Gone even when the program could not unmount it.
        ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
    }
    HeldMount(const HeldMount&) = delete;
    HeldMount& operator=(const HeldMount&) = delete;

    // Mounts it with one entry of that name, held from the first look; with
    // `answering`, a folder of two small files that answers until
    // stopAnswering(). False when this machine cannot mount such a file
    // system (no /dev/fuse, no right to mount).
    bool start(const QString& entryName, bool answering = false) {
        if (!QDir().mkpath(mountPoint_)) return false;
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList arguments{mountPoint_, entryName};
        if (answering) arguments << QStringLiteral("--answering");
        process_.start(pelutest::besideTests(QStringLiteral(PELU_HELD_MOUNT)), arguments);
        if (!process_.waitForStarted(10'000)) return false;
        return pelutest::waitUntil(
                   [&] { return output().contains("mounted") || process_.state() == QProcess::NotRunning; },
                   std::chrono::seconds(60)) &&
               process_.state() == QProcess::Running;
    }

    // Whether a read of that process waits on it now.
    bool holds(qint64 reader) { return output().contains("held " + QByteArray::number(reader) + '\n'); }
    // From now on every look at the answering folder is held.
    void stopAnswering() { ::kill(static_cast<pid_t>(process_.processId()), SIGUSR2); }
    // From now on every read it held, and every later one, is answered.
    void letGo() { ::kill(static_cast<pid_t>(process_.processId()), SIGUSR1); }
    QByteArray errors() { return process_.readAllStandardError(); }

private:
    QByteArray output() {
        output_ += process_.readAllStandardOutput();
        return output_;
    }

    QString mountPoint_;
    QProcess process_;
    QByteArray output_;
};

// Whether the stop's line of the work it did not wait for, in a pelu's log,
// names `named` (what a held look or job was reading).
inline bool workLeftNames(const QByteArray& log, const QByteArray& named) {
    const qsizetype line = log.indexOf("⚠️ 后台任务未能按时结束:");
    const qsizetype at = line >= 0 ? log.indexOf(named, line) : -1;
    return at > line && !log.mid(line, at - line).contains('\n');
}

}  // namespace shelltest
