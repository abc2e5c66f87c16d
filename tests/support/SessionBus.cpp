#include "support/SessionBus.h"

#include "support/ChildProcesses.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace pelutest {

namespace {

// A value as it may stand in a D-Bus address: bytes beyond a few plain ones
// are written as %XX.
QByteArray addressValue(const QString& text) {
    return text.toLocal8Bit().toPercentEncoding("/.*", "~", '%');
}

QString xmlText(const QString& text) { return text.toHtmlEscaped(); }

// The machine's own session service folders, in the order its session bus reads them.
QStringList installedServiceFolders() {
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) {
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    QStringList folders;
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        folders << dir + QStringLiteral("/dbus-1/services");
    }
    folders << QStringLiteral("/usr/share/dbus-1/services");
    return folders;
}

// One key of the "[D-BUS Service]" group of a service file.
QString serviceKey(const QByteArray& contents, const QByteArray& key) {
    bool inGroup = false;
    for (const QByteArray& raw : contents.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[D-BUS Service]";
        } else if (inGroup && line.startsWith(key + '=')) {
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
        }
    }
    return QString();
}

}  // namespace

SessionBus::~SessionBus() { stop(); }

bool SessionBus::start() {
    stop();
    if (!prepareFolder()) {
        return false;
    }
    const QString config = QDir(folder_).filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    const QByteArray text =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <keep_umask/>\n"
        "  <listen>unix:dir=" + xmlText(QString::fromLatin1(addressValue(folder_))).toUtf8() + "</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <servicedir>" + xmlText(serviceFolder()).toUtf8() + "</servicedir>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        // A service may take long to start on a loaded machine.
        "  <limit name=\"service_start_timeout\">120000</limit>\n"
        "</busconfig>\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
        return false;
    }
    file.close();
    const QByteArray configArgument = "--config-file=" + config.toLocal8Bit();

    int fds[2];
    if (::pipe(fds) != 0) {
        return false;
    }
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // A process group of its own, which the services the daemon starts
        // keep: they all end together. A shell leads the group and ends it
        // when it is told to end, so that the services are gone with the test
        // process even when that was killed; the daemon cannot pass that on.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::dup2(fds[1], 1);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 2);
        }
        ::close(fds[0]);
        ::execlp("sh", "sh", "-c", "trap 'trap - TERM; kill 0' TERM; \"$@\" & wait $!; kill 0", "sh", "dbus-daemon",
                 configArgument.constData(), "--nofork", "--nopidfile", "--print-address=1",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ > 0) {
        ::setpgid(pid_, pid_);
    }
    ::close(fds[1]);
    // The daemon prints its address once it listens.
    address_ = readFirstLine(fds[0], std::chrono::seconds(30));
    if (address_.isEmpty()) {
        stop();
        return false;
    }
    return true;
}

void SessionBus::stop() {
    // The daemon and every service it started, which kept its process group.
    // Those outlive the daemon otherwise: they only lose their bus.
    endProcessGroup(pid_);
    pid_ = -1;
    address_.clear();
}

QByteArray SessionBus::address() const { return pid_ > 0 && !address_.isEmpty() ? address_ : absentAddress(); }

QByteArray SessionBus::absentAddress() {
    return "unix:path=" + addressValue(QDir::tempPath()) + "/pelu-test-no-session-bus";
}

bool SessionBus::offer(const QString& name, const QString& command) {
    if (!prepareFolder()) {
        return false;
    }
    QFile file(QDir(serviceFolder()).filePath(name + QStringLiteral(".service")));
    const QByteArray text = "[D-BUS Service]\nName=" + name.toUtf8() + "\nExec=" + command.toUtf8() + "\n";
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

bool SessionBus::offerInstalled(const QString& name) {
    for (const QString& folder : installedServiceFolders()) {
        const QDir dir(folder);
        for (const QString& entry : dir.entryList({QStringLiteral("*.service")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(entry));
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QByteArray contents = file.readAll();
            const QString command = serviceKey(contents, "Exec");
            if (serviceKey(contents, "Name") == name && !command.isEmpty()) {
                return offer(name, command);
            }
        }
    }
    return false;
}

QString SessionBus::serviceFolder() const { return QDir(folder_).filePath(QStringLiteral("services")); }

bool SessionBus::prepareFolder() {
    if (!folder_.isEmpty()) {
        return true;
    }
    const QString base = isolatedRoot().isEmpty() ? QDir::tempPath() : isolatedRoot();
    QByteArray templ = QFile::encodeName(base) + "/bus-XXXXXX";
    if (!::mkdtemp(templ.data())) {
        return false;
    }
    folder_ = QFile::decodeName(templ);
    return QDir().mkpath(serviceFolder());
}

}  // namespace pelutest
