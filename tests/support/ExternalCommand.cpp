/*
 * Runs outside programs against an X display and reports how they ended. The helpers build
 * argument lists for xdotool or xclip and go through runCommand, which starts the process, feeds
 * it, waits while events are handled and collects both output streams. Failing to start and
 * running out of time give the same empty, unsuccessful result.
 */
#include "support/ExternalCommand.h"

#include "support/TestEnvironment.h"

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>

namespace pelutest {

CommandResult runCommand(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout,
                         const QByteArray& input, const QString& display) {
    QProcess process;
    // Only the child's environment gets the other display; this process keeps its own DISPLAY.
    if (!display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    // Starting has its own limit of 30 seconds, which does not count against `timeout`.
    if (!process.waitForStarted(30000)) {
        return {};
    }
    if (!input.isEmpty()) {
        process.write(input);
    }
    // Closed even when there is no input, so that a program reading its standard input meets end
    // of file instead of waiting.
    process.closeWriteChannel();
    // waitForFinished reads the pipes without an event loop, so this also
    // works from a plain job thread; between its short waits the calling
    // thread's events keep being handled.
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning || process.waitForFinished(20); },
                   timeout)) {
        process.kill();
        // Gives the killed process up to a second to end before the QProcess is destroyed; what it
        // had printed is dropped.
        process.waitForFinished(1000);
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

bool xdotool(const QStringList& arguments, const QString& display) {
    return runCommand(QStringLiteral("xdotool"), arguments, std::chrono::seconds(20), {}, display).succeeded;
}

// One xdotool run does the press, the pause and the release, so `heldSeconds` has to fit within
// that run's 20 seconds.
bool pressKeys(const QString& keys, double heldSeconds, const QString& display) {
    return xdotool({QStringLiteral("keydown"), keys, QStringLiteral("sleep"), QString::number(heldSeconds),
                    QStringLiteral("keyup"), keys},
                   display);
}

bool copyWithXclip(const QByteArray& data, const QString& target) {
    return runCommand(QStringLiteral("xclip"),
                      {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target,
                       QStringLiteral("-i")},
                      std::chrono::seconds(30), data)
        .succeeded;
}

QByteArray readWithXclip(const QString& target) {
    QStringList arguments = {QStringLiteral("-selection"), QStringLiteral("clipboard")};
    if (!target.isEmpty()) {
        arguments << QStringLiteral("-t") << target;
    }
    // A run that fails to start or times out reads as empty, just as an empty clipboard does.
    return runCommand(QStringLiteral("xclip"), arguments << QStringLiteral("-o"), std::chrono::seconds(30)).output;
}

bool clickAt(QPoint global, int button) {
    const QString b = QString::number(button);
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("mousedown"), b, QStringLiteral("sleep"), QStringLiteral("0.1"),
                    QStringLiteral("mouseup"), b});
}

}  // namespace pelutest
