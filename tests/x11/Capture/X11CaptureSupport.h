#pragma once

#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace capturetest {

using pelutest::copyWithXclip;
using pelutest::readWithXclip;

// One of the helper clients of CaptureHelperProcess.cpp, stopped when destroyed.
class HelperClient {
public:
    ~HelperClient() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }

    // Starts a copier offering these formats; true once it owns the clipboard.
    bool startCopier(const QList<QPair<QString, QByteArray>>& formats) {
        QJsonObject json;
        for (const auto& [type, data] : formats) {
            json.insert(type, QString::fromLatin1(data.toBase64()));
        }
        const QString path = dir_.filePath(QStringLiteral("formats.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        file.write(QJsonDocument(json).toJson());
        file.close();
        return start("copier", {{QStringLiteral("PELU_CAPTURE_FORMATS"), path}});
    }

    // Starts a bare owner of `text` that answers every request `delayMs` late;
    // it prints "asked" when a request comes, "answered" when it answered.
    bool startSlowOwner(const QByteArray& text, int delayMs, const QList<QPair<QString, QString>>& more = {}) {
        return start("slow-owner", QList<QPair<QString, QString>>{
                                       {QStringLiteral("PELU_CAPTURE_TEXT"), QString::fromUtf8(text)},
                                       {QStringLiteral("PELU_CAPTURE_DELAY_MS"), QString::number(delayMs)}} +
                                       more);
    }
    // A bare owner of `text` that answers at once, its process named
    // `processName` and its window's WM_CLASS `windowClass` (each when given).
    bool startServiceOwner(const QByteArray& text, const QString& processName, const QString& windowClass) {
        return startSlowOwner(text, 0,
                              {{QStringLiteral("PELU_CAPTURE_PROCESS_NAME"), processName},
                               {QStringLiteral("PELU_CAPTURE_WM_CLASS"), windowClass}});
    }
    // Starts a stand-in for the desktop's clipboard manager; it prints
    // "saved" each time it took over the clipboard of a program that quit.
    bool startClipboardManager() { return start("clipboard-manager", {}); }
    // Asks a copier to quit as an application does; true once it has ended.
    bool quit() {
        process_.write("quit\n");
        return pelutest::waitUntil([&] { return process_.state() == QProcess::NotRunning; }, std::chrono::seconds(60)) &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    // Waits until the helper prints this line; the lines before it are passed over.
    bool waitForLine(const QByteArray& line, std::chrono::milliseconds timeout) {
        return pelutest::waitUntil(
            [&] {
                while (process_.canReadLine()) {
                    if (process_.readLine().trimmed() == line) {
                        return true;
                    }
                }
                return false;
            },
            timeout);
    }

    bool startPasteTarget() {
        return start("paste-target", {{QStringLiteral("PELU_CAPTURE_OUT"), outputPath()}});
    }

    QString outputPath() const { return dir_.filePath(QStringLiteral("pasted.txt")); }
    QByteArray pasted() const {
        QFile file(outputPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    qint64 pid() const { return process_.processId(); }

private:
    bool start(const char* mode, const QList<QPair<QString, QString>>& env) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PELU_CAPTURE_HELPER"), QString::fromLatin1(mode));
        for (const auto& [key, value] : env) {
            environment.insert(key, value);
        }
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(), {});
        // A bound for a loaded machine, where starting this large program can
        // take many seconds; the wait ends at the helper's "ready".
        return pelutest::waitUntil([&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; },
                                   std::chrono::seconds(60)) &&
               process_.readLine().trimmed() == "ready";
    }

    QTemporaryDir dir_;
    QProcess process_;
};

}  // namespace capturetest
