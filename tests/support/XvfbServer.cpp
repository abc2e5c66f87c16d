/*
 * Runs an X server and other programs as child processes. Both classes start theirs through
 * spawn(), which gives the child a process group of its own, and end it through terminate(), which
 * ends that group. The server picks its display itself and reports the number through a pipe;
 * start() then turns key repeat off over a connection to it, so success also means that the server
 * answers clients.
 */
#include "support/XvfbServer.h"

#include "support/ChildProcesses.h"

#include <QByteArray>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <xcb/xcb.h>

namespace pelutest {

namespace {

// The program and whatever it started in its process group.
void terminate(pid_t& pid) {
    endProcessGroup(pid);
    // Forgets the id, since the system may give the same number to another process later.
    pid = -1;
}

pid_t spawn(const QString& program, const QStringList& arguments, int stdoutFd) {
    // Owns the bytes that argv points into, so it must stay unchanged until the exec. Both are
    // filled before the fork, because a child forked from a process with threads should not
    // allocate memory.
    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString& a : arguments) {
        storage.push_back(a.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& s : storage) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A process group of its own, ended as one; gone with the test
        // process, even when that is killed.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, its death signal never comes. The changed
        // parent id shows this, and the child leaves by itself.
        if (::getppid() != parent) {
            ::_exit(127);
        }
        if (stdoutFd >= 0) {
            ::dup2(stdoutFd, 1);
        }
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 2);
            if (stdoutFd < 0) {
                ::dup2(devnull, 1);
            }
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // The child and the parent both set the group, so it exists whichever of them runs first.
    if (pid > 0) {
        ::setpgid(pid, pid);
    }
    return pid;
}

}  // namespace

XvfbServer::~XvfbServer() { stop(); }

bool XvfbServer::start(int width, int height, const QStringList& extraArguments) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return false;
    }
    const QString screen = QStringLiteral("%1x%2x24").arg(width).arg(height);
    pid_ = spawn(QStringLiteral("Xvfb"),
                 QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                  // Else the server resets when its last client leaves, and forgets
                  // the key repeat set below.
                  QStringLiteral("-noreset"),
                  QStringLiteral("+extension"), QStringLiteral("XTEST"), QStringLiteral("+extension"),
                  QStringLiteral("XFIXES"), QStringLiteral("+extension"), QStringLiteral("XInputExtension")}
                     + extraArguments,
                 fds[1]);
    ::close(fds[1]);
    if (pid_ <= 0) {
        ::close(fds[0]);
        return false;
    }
    // With our write end closed above, the pipe can reach its end if the server exits without
    // printing a number.
    const QByteArray number = readFirstLine(fds[0], std::chrono::seconds(60));
    if (number.isEmpty()) {
        stop();
        return false;
    }
    // A printed 99 becomes the display name ":99".
    display_ = QStringLiteral(":") + QString::fromLatin1(number);
    if (!setKeyRepeat(false, display_)) {
        stop();
        return false;
    }
    return true;
}

bool setKeyRepeat(bool on, const QString& display) {
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.toLocal8Bit().constData(), nullptr);
    bool changed = false;
    // xcb_connect gives a connection object even when it fails, so the error is asked for here and
    // the object is released below in both cases.
    if (!xcb_connection_has_error(c)) {
        const uint32_t mode = on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF;
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_change_keyboard_control_checked(c, XCB_KB_AUTO_REPEAT_MODE, &mode));
        // The checked request waits for the server's answer, so no error means that the mode is
        // already set.
        changed = error == nullptr;
        free(error);
    }
    xcb_disconnect(c);
    return changed;
}

void XvfbServer::stop() { terminate(pid_); }

BackgroundProgram::~BackgroundProgram() { stop(); }

bool BackgroundProgram::start(const QString& program, const QStringList& arguments) {
    pid_ = spawn(program, arguments, -1);
    // This tells only that the fork worked: a program that cannot be run ends its child with 127
    // after this has returned true.
    return pid_ > 0;
}

void BackgroundProgram::stop() { terminate(pid_); }

}  // namespace pelutest
