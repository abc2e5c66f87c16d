/*
 * Finds, ends and reaps the processes a test run leaves behind, and reads the first line a started
 * program prints. With adoptOrphans() in force, orphaned descendants become children of this
 * process, so children() finds them in /proc and waitpid() can collect them. Both ending functions
 * ask with SIGTERM, kill after two seconds and give up after ten.
 */
#include "support/ChildProcesses.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelutest {

namespace {

// The processes whose parent is this one, as /proc tells.
QList<pid_t> children() {
    QList<pid_t> found;
    const pid_t self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // After the last parenthesis: "42 (a) b) S 7" leaves "S 7", so field 1 is the parent, 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == self) {
            found.append(pid);
        }
    }
    return found;
}

void reapAll() {
    // Stops at 0, children but none ended, or at -1, no children.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace

void adoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

void endProcessGroup(pid_t group) {
    // Negated, 0 would address this process's own group.
    if (group <= 0) {
        return;
    }
    ::kill(-group, SIGTERM);
    QDeadlineTimer deadline(std::chrono::seconds(10));
    QDeadlineTimer grace(std::chrono::seconds(2));
    bool killed = false;
    for (;;) {
        // Reaps the group's members that are children of this process: its
        // leader, and the others once they have come here.
        while (::waitpid(-group, nullptr, WNOHANG) > 0) {
        }
        // Signal 0 only probes. Unreaped members still count, hence the reaping first.
        if (::kill(-group, 0) != 0 && errno == ESRCH) {
            return;
        }
        if (!killed && grace.hasExpired()) {
            ::kill(-group, SIGKILL);
            killed = true;
        }
        if (deadline.hasExpired()) {
            return;
        }
        ::usleep(10000);
    }
}

void endChildren() {
    QDeadlineTimer deadline(std::chrono::seconds(10));
    QDeadlineTimer grace(std::chrono::seconds(2));
    QSet<pid_t> asked;
    // Listed anew each round, since ending a program can hand its own children to this process.
    for (QList<pid_t> left = children(); !left.isEmpty() && !deadline.hasExpired(); left = children()) {
        // Each is asked once; what is still there when the grace is over is killed.
        for (const pid_t pid : left) {
            if (grace.hasExpired()) {
                ::kill(pid, SIGKILL);
            } else if (!asked.contains(pid)) {
                ::kill(pid, SIGTERM);
                asked.insert(pid);
            }
        }
        reapAll();
        ::usleep(10000);
    }
    reapAll();
}

QByteArray readFirstLine(int fd, std::chrono::milliseconds timeout) {
    QByteArray line;
    const QDeadlineTimer deadline(timeout);
    pollfd p{fd, POLLIN, 0};
    // poll() waits at most 100 ms at a time, so the deadline is checked even when nothing is
    // written.
    while (!line.endsWith('\n') && !deadline.hasExpired()) {
        if (::poll(&p, 1, 100) > 0) {
            char buf[256];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            line.append(buf, n);
        }
    }
    ::close(fd);
    return line.trimmed();
}

}  // namespace pelutest
