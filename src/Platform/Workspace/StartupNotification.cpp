#include "Platform/Workspace/StartupNotification.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <atomic>

namespace StartupNotification {

QString idForUserTime(quint32 userTime) {
    if (userTime == 0) {
        return QString();
    }
    static std::atomic<quint64> sequence{0};
    // Unique on the display: program, process, host and a running number.
    return QStringLiteral("pelu-%1-%2-%3_TIME%4")
        .arg(QCoreApplication::applicationPid())
        .arg(QSysInfo::machineHostName())
        .arg(++sequence)
        .arg(userTime);
}

}  // namespace StartupNotification
