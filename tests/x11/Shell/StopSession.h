#pragma once

// What the stop tests share: the MATE-like session they stop Pelu in, and
// what a stop's log must and must not hold.
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "x11/Shell/PeluProcess.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QFile>
#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include <sqlite3.h>

namespace shelltest {

// What a stop's log must never hold: an abort, a crash, a sanitizer's
// report, Qt's word that a thread or a lock outlived its owner.
inline const char* const kFaultsInLog[] = {
    "QMutex: destroying locked mutex", "terminate called", "Aborted", "Segmentation fault",
    "QThread: Destroyed while thread", "Sanitizer", "runtime error:", "Release of profile requested",
    "QObject::~QObject: Timers cannot be stopped", "QEventLoop: Cannot be used without QApplication"};

// The signals that stop Pelu cleanly: a session's end (SIGTERM, and SIGHUP
// that may follow it), Ctrl+C (SIGINT), the terminal it was started from
// closing (SIGHUP).
struct StopSignal {
    int number;
    const char* name;
};
inline const StopSignal kStopSignals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};

// How many clips of the store at `path` hold exactly `text`, read as another
// program reads it; -1 when it cannot be read.
inline int clipsHolding(const QString& path, const QByteArray& text) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10'000);
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM ClipRecord WHERE text = ?1", -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(query, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW) {
            count = sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return count;
}

// The window manager, settings daemon and tray of a MATE session on the
// test's display and bus.
class MateSession {
public:
    bool start() {
        qputenv("XDG_CURRENT_DESKTOP", "MATE");
        // Marco keeps the keyboard on a window of its own other than the one
        // it announces itself with: its announcement is the sign.
        if (!windowManager_.start(QStringLiteral("marco"), {QStringLiteral("--no-composite")}) ||
            !pelutest::waitUntil(
                [] {
                    return pelutest::runCommand(QStringLiteral("xprop"),
                                                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                                                std::chrono::seconds(30))
                        .output.contains("window id");
                },
                std::chrono::seconds(60))) {
            ADD_FAILURE() << "marco did not start";
            return false;
        }
        if (!settingsDaemon_.start(QStringLiteral("mate-settings-daemon"), {}) ||
            !pelutest::waitUntil(
                [] {
                    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                        QStringLiteral("org.mate.SettingsDaemon"));
                },
                std::chrono::seconds(60))) {
            ADD_FAILURE() << "the MATE settings daemon did not start";
            return false;
        }
        return tray_.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                               QStringLiteral("right"), QStringLiteral("--widthtype"),
                                               QStringLiteral("request")}) &&
               pelutest::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, std::chrono::seconds(60));
    }

    ~MateSession() {
        tray_.stop();
        settingsDaemon_.stop();
        windowManager_.stop();
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

private:
    pelutest::BackgroundProgram windowManager_;
    pelutest::BackgroundProgram settingsDaemon_;
    pelutest::BackgroundProgram tray_;
};

// One signal's bit in the masks of a status file (/proc/PID/status).
constexpr quint64 signalBit(int signal) { return quint64(1) << (signal - 1); }
inline constexpr quint64 kStopSignalMask = signalBit(SIGTERM) | signalBit(SIGINT) | signalBit(SIGHUP);

// One of the signal masks (`field`: "SigBlk:", "SigIgn:", "SigCgt:") of a
// thread's or a process's status file, or of a copy of one; none once it has
// gone.
inline std::optional<quint64> signalMask(const QString& statusPath, const QByteArray& field) {
    QFile status(statusPath);
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            bool ok = false;
            const quint64 mask = line.mid(field.size()).trimmed().toULongLong(&ok, 16);
            return ok ? std::optional(mask) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Whether the log ends with the goodbye. The log drops whatever comes after
// the goodbye, so this alone cannot show late work: a stop's test also reads
// what pelu logged after it (PELU_LOG_AFTER_GOODBYE, see LateLines).
inline bool goodbyeIsTheLastLine(const QByteArray& log) {
    const QByteArray goodbye = "👋 Pelu stopped";
    const qsizetype at = log.lastIndexOf(goodbye);
    return at >= 0 && log.indexOf(goodbye) == at && log.mid(at + goodbye.size()).trimmed().isEmpty();
}

// The store of a pelu given the home `home` (PeluProcess::useHome).
inline QString storeIn(const QString& home) {
    return home + QStringLiteral("/data/com.bramblewick.pelu/Data/Pelu.store");
}

// Copies `text` until the store of the home `home` keeps it (the first copy
// after a start also waits until Pelu watches the clipboard); false at once
// when Pelu has ended.
inline bool copiedAndKept(PeluProcess& pelu, const QString& home, const QByteArray& text) {
    const QString store = storeIn(home);
    const auto kept = [&] { return clipsHolding(store, text) > 0; };
    return waitUntil(
               [&] {
                   return !pelu.running() || (pelutest::copyWithXclip(text) &&
                                              waitUntil([&] { return kept() || !pelu.running(); }, std::chrono::seconds(5)));
               },
               std::chrono::seconds(180)) &&
           kept();
}

// Stops `pelu` by `signal`: whether it ended as a clean stop ends, not by a
// crash, with status 0 and its goodbye the last line of its log.
inline ::testing::AssertionResult stoppedCleanly(PeluProcess& pelu, int signal) {
    pelu.stop(signal);
    const QByteArray log = pelu.log();
    if (pelu.running()) return ::testing::AssertionFailure() << "still running\n" << log.constData();
    if (pelu.crashed()) return ::testing::AssertionFailure() << "ended by a signal\n" << log.constData();
    if (pelu.exitCode() != 0) return ::testing::AssertionFailure() << "status " << pelu.exitCode() << "\n" << log.constData();
    if (!goodbyeIsTheLastLine(log)) return ::testing::AssertionFailure() << "the goodbye is not the last line\n" << log.constData();
    return ::testing::AssertionSuccess();
}

// The lines a pelu logs after its goodbye, which its log drops: work that
// runs past the stop's end. Given to a pelu before it starts.
class LateLines {
public:
    void giveTo(PeluProcess& pelu) { pelu.setEnvironment(QStringLiteral("PELU_LOG_AFTER_GOODBYE"), path()); }
    QByteArray read() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // For the next pelu.
    void clear() { QFile::remove(path()); }

private:
    QString path() const { return dir_.filePath(QStringLiteral("after-goodbye.log")); }
    QTemporaryDir dir_;
};

}  // namespace shelltest
