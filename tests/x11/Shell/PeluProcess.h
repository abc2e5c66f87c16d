#pragma once

#include "Platform/Workspace/Workspace.h"
#include "support/ExternalCommand.h"
#include "support/SanitizerFrames.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QList>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>
#include <csignal>

namespace shelltest {

// The pelu program built beside the tests, run as a user starts it, with its
// log (standard error) collected.
class PeluProcess {
public:
    ~PeluProcess() { stop(); }

    // PELU_TEST_PROGRAM names another build of it (one under ThreadSanitizer).
    static QString program() {
        const QString other = qEnvironmentVariable("PELU_TEST_PROGRAM");
        return other.isEmpty() ? pelutest::besideTests(QStringLiteral("pelu")) : other;
    }
    static bool isBuilt() { return QFileInfo::exists(program()); }

    // Gives the next start a home of its own below `dir` (data, settings and
    // cache folders), with the interface in English.
    void useHome(const QString& dir) {
        home_ = {{QStringLiteral("HOME"), dir},
                 {QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/data")},
                 {QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config")},
                 {QStringLiteral("XDG_CACHE_HOME"), dir + QStringLiteral("/cache")},
                 {QStringLiteral("LANGUAGE"), QStringLiteral("en")}};
    }

    // Sets an environment variable for the next start.
    void setEnvironment(const QString& name, const QString& value) { extra_.append({name, value}); }
    // Leaves an environment variable out of the next start's environment.
    void removeEnvironment(const QString& name) { removed_.append(name); }

    // The next start writes its log (standard error) into the file at `path`
    // (a named pipe, say), which the test reads itself: log() stays empty.
    void logInto(const QString& path) { logPath_ = path; }

    // Starts the program at `path` (an installed pelu) in place of the one
    // built beside the tests.
    void useProgram(const QString& path) { program_ = path; }

    // Starts the next pelu through another program, which ends by running
    // its last arguments as the program (as "unshare ... sh -c 'exec \"$@\"'").
    void launchThrough(const QStringList& launcher) { launcher_ = launcher; }

    // Starts pelu on the given display (the test's own when empty).
    bool start(const QString& display = QString(), const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!display.isEmpty()) {
            environment.insert(QStringLiteral("DISPLAY"), display);
        }
        for (const auto& [name, value] : home_ + extra_) {
            environment.insert(name, value);
        }
        for (const QString& name : removed_) {
            environment.remove(name);
        }
        process_.setProcessEnvironment(environment);
        if (logPath_.isEmpty()) {
            process_.setProcessChannelMode(QProcess::MergedChannels);
        } else {
            process_.setProcessChannelMode(QProcess::SeparateChannels);
            process_.setStandardErrorFile(logPath_);
        }
        // It starts with the stop signals at their defaults, as a session
        // starts it, whatever the tests inherited: a test command run under
        // nohup has SIGHUP ignored, which pelu rightly keeps (an ignored
        // SIGINT, as the background of a script gives, it catches all the
        // same). A test that wants SIGHUP ignored starts pelu through nohup.
        process_.setChildProcessModifier([] {
            for (const int stopSignal : {SIGHUP, SIGINT, SIGTERM}) {
                ::signal(stopSignal, SIG_DFL);
            }
        });
        const QString path = program_.isEmpty() ? program() : program_;
        if (launcher_.isEmpty()) {
            process_.start(path, arguments);
        } else {
            process_.start(launcher_.first(), launcher_.mid(1) + QStringList{path} + arguments);
        }
        return process_.waitForStarted(10000);
    }

    // Waits until the log holds `text` at least `times` times.
    bool waitForLog(const QByteArray& text, int times = 1,
                    std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        return pelutest::waitUntil([&] { return count(text) >= times; }, timeout);
    }

    int count(const QByteArray& text) {
        output_ += process_.readAll();
        return int(output_.count(text));
    }

    // Waits until one of its windows has the keyboard, where the keys a
    // test presses next go.
    bool waitForKeyboard(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        return pelutest::waitUntil(
            [&] {
                const std::optional<RunningApplication> focus = Workspace::shared().keyboardFocusApplication();
                return focus && focus->pid == pid();
            },
            timeout);
    }

    bool finished(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        return pelutest::waitUntil([&] { return process_.state() == QProcess::NotRunning; }, timeout);
    }
    int exitCode() const { return process_.exitCode(); }
    // Ended by a signal (an abort, a crash, a kill) rather than by exiting.
    bool crashed() const { return process_.exitStatus() == QProcess::CrashExit; }
    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() != QProcess::NotRunning; }

    // With the frames of its modules named in a sanitizer's report.
    QByteArray log() {
        output_ += process_.readAll();
        return pelutest::nameModuleFrames(output_, QFileInfo(program_.isEmpty() ? program() : program_).absolutePath());
    }

    // Stops it as a session does, by SIGTERM, or by another of the signals
    // that stop it.
    void stop(int signal = SIGTERM) {
        if (process_.state() == QProcess::NotRunning) {
            return;
        }
        ::kill(static_cast<pid_t>(process_.processId()), signal);
        if (!finished(std::chrono::seconds(60))) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    QProcess process_;
    QByteArray output_;
    QList<std::pair<QString, QString>> home_;
    QList<std::pair<QString, QString>> extra_;
    QStringList removed_;
    QString logPath_;
    QStringList launcher_;
    QString program_;
};

using pelutest::pressKeys;
using pelutest::xdotool;

}  // namespace shelltest
