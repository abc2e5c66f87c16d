#include "support/SessionBus.h"

#include <QByteArray>
#include <QDir>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelutest {

SessionBus::~SessionBus() { stop(); }

bool SessionBus::start() {
    int fds[2];
    if (::pipe(fds) == 0) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the test process, even when it crashes
            ::dup2(fds[1], 1);
            const int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                ::dup2(devnull, 2);
            }
            ::close(fds[0]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The daemon prints its address once it listens.
        QByteArray address;
        pollfd p{fds[0], POLLIN, 0};
        for (int waited = 0; pid_ > 0 && waited < 20000 && !address.endsWith('\n'); waited += 100) {
            if (::poll(&p, 1, 100) > 0) {
                char buf[256];
                const ssize_t n = ::read(fds[0], buf, sizeof buf);
                if (n <= 0) {
                    break;
                }
                address.append(buf, n);
            }
        }
        ::close(fds[0]);
        address = address.trimmed();
        if (!address.isEmpty()) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
            return true;
        }
        stop();
    }
    const QByteArray nowhere = "unix:path=" + QDir::tempPath().toLocal8Bit() + "/pelu-test-no-session-bus";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", nowhere.constData(), 1);
    return false;
}

void SessionBus::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

}  // namespace pelutest
