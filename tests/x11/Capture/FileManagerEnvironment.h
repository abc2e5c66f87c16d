#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

namespace capturetest {

// The environment a file manager started by a test runs in: a home and
// runtime folder of its own under `home` (it keeps its settings there and
// listens there for its next start). GIO loads no modules and GTK no
// accessibility bridge, so no settings daemon, virtual file system or
// accessibility bus is asked for, and what the machine's session bus could
// start plays no part. None when the folders cannot be made.
inline std::optional<QStringList> fileManagerEnvironment(const QString& home) {
    const QString runtime = home + QStringLiteral("/runtime");
    const QString noModules = home + QStringLiteral("/no-gio-modules");
    if (!QDir().mkpath(runtime) || !QDir().mkpath(noModules) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return std::nullopt;
    }
    return QStringList{
        QStringLiteral("HOME=") + home,
        QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/config"),
        QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/data"),
        QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/cache"),
        QStringLiteral("XDG_RUNTIME_DIR=") + runtime,
        QStringLiteral("GIO_MODULE_DIR=") + noModules,
        QStringLiteral("GIO_USE_VFS=local"),
        QStringLiteral("GSETTINGS_BACKEND=memory"),
        QStringLiteral("NO_AT_BRIDGE=1"),
    };
}

}  // namespace capturetest
