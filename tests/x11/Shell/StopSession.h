#pragma once

// What the stop tests share: the MATE-like session they stop Pelu in, and
// what a stop's log must and must not hold.
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace shelltest {

// What a stop's log must never hold: an abort, a crash, a sanitizer's
// report, Qt's word that a thread or a lock outlived its owner.
inline const char* const kFaultsInLog[] = {
    "QMutex: destroying locked mutex", "terminate called", "Aborted", "Segmentation fault",
    "QThread: Destroyed while thread", "Sanitizer", "runtime error:", "Release of profile requested",
    "QObject::~QObject: Timers cannot be stopped", "QEventLoop: Cannot be used without QApplication"};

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

// Whether the log ends with the goodbye: nothing was written after it.
inline bool goodbyeIsTheLastLine(const QByteArray& log) {
    const QByteArray goodbye = "👋 Pelu stopped";
    const qsizetype at = log.lastIndexOf(goodbye);
    return at >= 0 && log.indexOf(goodbye) == at && log.mid(at + goodbye.size()).trimmed().isEmpty();
}

}  // namespace shelltest
