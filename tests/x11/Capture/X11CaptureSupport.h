#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace capturetest {

// Another X client takes the clipboard: xclip offers `data` under `target`
// and serves it from the background until someone else takes it.
inline bool copyWithXclip(const QByteArray& data, const QString& target = QStringLiteral("UTF8_STRING")) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                         QStringLiteral("-t"), target, QStringLiteral("-i")});
    if (!xclip.waitForStarted(5000)) {
        return false;
    }
    xclip.write(data);
    xclip.closeWriteChannel();
    return xclip.waitForFinished(10000) && xclip.exitCode() == 0;
}

// What another X client reads from the clipboard in one target.
inline QByteArray readWithXclip(const QString& target) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                         QStringLiteral("-t"), target, QStringLiteral("-o")});
    if (!xclip.waitForFinished(10000)) {
        xclip.kill();
        xclip.waitForFinished(1000);
        return {};
    }
    return xclip.readAllStandardOutput();
}

}  // namespace capturetest
