#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace pelutest {

namespace {
QString& rootPath() {
    static QString path;
    return path;
}
}  // namespace

void isolateUserFolders() {
    QByteArray templ = QDir::tempPath().toUtf8() + "/pelu-test-XXXXXX";
    if (!mkdtemp(templ.data())) {
        std::abort();
    }
    rootPath() = QString::fromUtf8(templ);
    const QDir root(rootPath());
    for (const char* sub : {"home", "data", "config", "cache", "runtime"}) {
        root.mkpath(QString::fromLatin1(sub));
    }
    ::chmod(root.filePath(QStringLiteral("runtime")).toUtf8().constData(), 0700);
    setenv("HOME", root.filePath(QStringLiteral("home")).toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8().constData(), 1);
    setenv("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")).toUtf8().constData(), 1);
    setenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("runtime")).toUtf8().constData(), 1);
}

QString isolatedRoot() { return rootPath(); }

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!predicate()) {
        if (deadline.hasExpired()) {
            return predicate();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace pelutest
