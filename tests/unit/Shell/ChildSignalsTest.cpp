// The programs started from a thread that keeps the stop signals blocked, as
// every thread of Pelu does, by each call that a library may start a program
// with: each begins with the stop signals open and SIGPIPE at its default
// (which Qt ignores for the whole process), SIGHUP ignored when Pelu was
// started by nohup, and keeps the other signals its starter had blocked,
// whatever the library set its signals to before the exec. A stop signal
// that comes between the fork and the exec ends the child, and not through
// Pelu's handler.
#include "ChildSignals.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr quint64 childSignalBit(int signal) { return quint64(1) << (signal - 1); }
constexpr quint64 kStopSignalsOfAChild = childSignalBit(SIGTERM) | childSignalBit(SIGINT) | childSignalBit(SIGHUP);

// What a child's status file says of its signals.
struct ChildSignalState {
    quint64 blocked = 0;
    quint64 ignored = 0;
};

std::optional<ChildSignalState> parseChildState(const QByteArray& status) {
    std::optional<quint64> blocked;
    std::optional<quint64> ignored;
    for (const QByteArray& line : status.split('\n')) {
        bool ok = false;
        if (line.startsWith("SigBlk:")) blocked = line.mid(7).trimmed().toULongLong(&ok, 16);
        if (line.startsWith("SigIgn:")) ignored = line.mid(7).trimmed().toULongLong(&ok, 16);
    }
    if (!blocked || !ignored) return std::nullopt;
    return ChildSignalState{*blocked, *ignored};
}

// Everything that comes through `fd` until its writers close it; closes it.
QByteArray readUntilClosed(int fd) {
    QByteArray all;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got > 0) all.append(buffer, got);
    }
    ::close(fd);
    return all;
}

char catProgramPath[] = "/bin/cat";
char catProgramName[] = "cat";
char ownStatusPath[] = "/proc/self/status";
char* catStatusArguments[] = {catProgramName, ownStatusPath, nullptr};

// A child made by `makeChild`, which writes its status file to the pipe
// end it is given (the child's standard output) and returns its process,
// or -1; what the file said.
std::optional<ChildSignalState> signalStateOfChild(const std::function<pid_t(int out)>& makeChild) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = makeChild(fds[1]);
    ::close(fds[1]);
    const QByteArray status = readUntilClosed(fds[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return parseChildState(status);
}

// vfork, then in the child its standard output onto `out`, then `exec`.
pid_t vforkThenExec(int out, void (*exec)()) {
    const pid_t child = ::vfork();
    if (child == 0) {
        ::dup2(out, STDOUT_FILENO);
        exec();
        ::_exit(127);
    }
    return child;
}

// As a library that resets its child's signals before the exec does (the
// web engine's launcher): fork, every signal's disposition to its default by
// the system call itself, the mask its starter had, then execvp.
pid_t forkResetThenExec(int out) {
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out, STDOUT_FILENO);
        struct {
            void (*handler)(int) = SIG_DFL;
            unsigned long flags = 0;
            void (*restorer)() = nullptr;
            unsigned long mask = 0;
        } byDefault;
        for (int signal = 1; signal < NSIG; ++signal) {
            if (signal != SIGKILL && signal != SIGSTOP) ::syscall(SYS_rt_sigaction, signal, &byDefault, nullptr, 8);
        }
        ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        ::execvp(catProgramName, catStatusArguments);
        ::_exit(127);
    }
    return child;
}

// The C library's system and popen, which start /bin/sh by a spawn of their
// own; the shell execs cat, which writes where `out` leads, by this
// process's descriptor (`out` is closed on exec).
QByteArray catByShellInto(int out) {
    return "exec cat /proc/self/status > /proc/" + QByteArray::number(::getpid()) + "/fd/" + QByteArray::number(out);
}

pid_t spawnCat(int out, bool searchPath, const posix_spawnattr_t* attributes) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    pid_t child = -1;
    const int failed = searchPath ? ::posix_spawnp(&child, catProgramName, &actions, attributes, catStatusArguments, environ)
                                  : ::posix_spawn(&child, catProgramPath, &actions, attributes, catStatusArguments, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : child;
}

// Blocks the stop signals and SIGUSR2 on this thread, as Pelu's threads
// keep them (and another signal, of a starter's own), until it goes.
class BlockedAsInPelu {
public:
    BlockedAsInPelu() {
        sigset_t signals;
        sigemptyset(&signals);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR2}) sigaddset(&signals, signal);
        ::pthread_sigmask(SIG_BLOCK, &signals, &saved_);
    }
    ~BlockedAsInPelu() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

private:
    sigset_t saved_;
};

}  // namespace

// SIGHUP as Pelu finds it at its start, set for a test and put back after.
class HangUpAtStart {
public:
    explicit HangUpAtStart(bool ignored) {
        struct sigaction action {};
        action.sa_handler = ignored ? SIG_IGN : SIG_DFL;
        ::sigaction(SIGHUP, &action, &saved_);
        ChildSignals::prepare();
    }
    ~HangUpAtStart() {
        ::sigaction(SIGHUP, &saved_, nullptr);
        ChildSignals::prepare();
    }

private:
    struct sigaction saved_ {};
};

TEST(ChildSignals, EveryWayOfStartingAProgramOpensTheStopSignals) {
    // A spawn that sets a mask of its own, a stop signal in it: that one
    // opens, the rest of that mask is kept.
    posix_spawnattr_t ownMask;
    ::posix_spawnattr_init(&ownMask);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGUSR2);
    ::posix_spawnattr_setsigmask(&ownMask, &mask);
    ::posix_spawnattr_setflags(&ownMask, POSIX_SPAWN_SETSIGMASK);
    // A spawn that sets signals of its own back to their defaults, one that
    // is not SIGPIPE.
    posix_spawnattr_t ownDefaults;
    ::posix_spawnattr_init(&ownDefaults);
    sigemptyset(&mask);
    sigaddset(&mask, SIGCHLD);
    ::posix_spawnattr_setsigdefault(&ownDefaults, &mask);
    ::posix_spawnattr_setflags(&ownDefaults, POSIX_SPAWN_SETSIGDEF);

    const struct {
        const char* name;
        std::function<pid_t(int)> makeChild;
    } ways[] = {
        {"posix_spawn", [](int out) { return spawnCat(out, false, nullptr); }},
        {"posix_spawnp", [](int out) { return spawnCat(out, true, nullptr); }},
        {"posix_spawn with a mask of its own", [&](int out) { return spawnCat(out, false, &ownMask); }},
        {"posix_spawn with defaults of its own", [&](int out) { return spawnCat(out, false, &ownDefaults); }},
        {"vfork and execv", [](int out) { return vforkThenExec(out, [] { ::execv(catProgramPath, catStatusArguments); }); }},
        {"vfork and execvp", [](int out) { return vforkThenExec(out, [] { ::execvp(catProgramName, catStatusArguments); }); }},
        {"vfork and execl",
         [](int out) { return vforkThenExec(out, [] { ::execl(catProgramPath, catProgramName, ownStatusPath, nullptr); }); }},
        {"vfork and execlp",
         [](int out) { return vforkThenExec(out, [] { ::execlp(catProgramName, catProgramName, ownStatusPath, nullptr); }); }},
        {"vfork and execle",
         [](int out) {
             return vforkThenExec(out, [] { ::execle(catProgramPath, catProgramName, ownStatusPath, nullptr, environ); });
         }},
        {"fork, signals reset to their defaults, execvp", forkResetThenExec},
        {"system",
         [](int out) {
             ::system(catByShellInto(out).constData());
             return pid_t(0);
         }},
        {"popen",
         [](int out) {
             FILE* shell = ::popen(catByShellInto(out).constData(), "r");
             if (shell) ::pclose(shell);
             return pid_t(0);
         }},
    };
    for (const bool nohup : {false, true}) {
        SCOPED_TRACE(nohup ? "under nohup" : "started by a session");
        const HangUpAtStart hangUp(nohup);
        const BlockedAsInPelu blocked;
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            // As Qt leaves it after its first write to a socket.
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGPIPE, &ignore, nullptr);
            const std::optional<ChildSignalState> state = signalStateOfChild(way.makeChild);
            ASSERT_TRUE(state) << "the child did not tell its state";
            EXPECT_EQ(state->blocked & kStopSignalsOfAChild, 0u) << "started with stop signals blocked";
            EXPECT_EQ(state->blocked & childSignalBit(SIGUSR2), childSignalBit(SIGUSR2)) << "its starter's own blocked signal opened";
            EXPECT_EQ(state->ignored & childSignalBit(SIGPIPE), 0u) << "started with SIGPIPE ignored";
            EXPECT_EQ(state->ignored & childSignalBit(SIGHUP), nohup ? childSignalBit(SIGHUP) : 0u) << "SIGHUP as nohup left it";
        }
    }
    ChildSignals::prepare();
    ::posix_spawnattr_destroy(&ownMask);
    ::posix_spawnattr_destroy(&ownDefaults);
}

namespace {

// Where Pelu's handler, caught in a child, would write.
int handlerPipe[2] = {-1, -1};

void writeAsPelusHandler(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(handlerPipe[1], &byte, 1);
}

}  // namespace

// A stop signal sent to a child before its exec, with Pelu's handler on it
// in the parent: the child ends by it, as the program would, and the handler
// does not run in the child (where it would start Pelu's stop, through the
// stop pipe the child still holds).
TEST(ChildSignals, AStopSignalBeforeTheExecEndsTheChildNotThroughPelusHandler) {
    ChildSignals::prepare();
    ASSERT_EQ(::pipe2(handlerPipe, O_CLOEXEC | O_NONBLOCK), 0);
    struct sigaction handler {};
    handler.sa_handler = writeAsPelusHandler;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    struct sigaction before {};
    ::sigaction(SIGTERM, &handler, &before);

    {
        const BlockedAsInPelu blocked;
        for (const bool byVfork : {false, true}) {
            SCOPED_TRACE(byVfork ? "vfork, then execl" : "fork, then execl");
            const pid_t child = byVfork ? ::vfork() : ::fork();
            if (child == 0) {
                ::raise(SIGTERM);
                ::execl("/bin/true", "true", nullptr);
                ::_exit(127);
            }
            ASSERT_GT(child, 0);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
            char byte = 0;
            EXPECT_EQ(::read(handlerPipe[0], &byte, 1), -1) << "Pelu's handler ran in the child";
        }
    }
    ::sigaction(SIGTERM, &before, nullptr);
    ::close(handlerPipe[0]);
    ::close(handlerPipe[1]);
}

// Started by nohup, SIGHUP ignored: a spawn that sets SIGHUP back to its
// default, as GLib's does, leaves it ignored, as nohup means for every
// program under it; the other signals it names go back to their defaults.
TEST(ChildSignals, ASpawnLeavesASighupThatNohupIgnoredIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction hangUpBefore {};
    struct sigaction quitBefore {};
    ::sigaction(SIGHUP, &ignore, &hangUpBefore);
    ::sigaction(SIGQUIT, &ignore, &quitBefore);
    ChildSignals::prepare();
    posix_spawnattr_t defaults;
    ::posix_spawnattr_init(&defaults);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGQUIT);
    ::posix_spawnattr_setsigdefault(&defaults, &signals);
    ::posix_spawnattr_setflags(&defaults, POSIX_SPAWN_SETSIGDEF);

    const std::optional<ChildSignalState> state =
        signalStateOfChild([&](int out) { return spawnCat(out, false, &defaults); });
    ::posix_spawnattr_destroy(&defaults);
    ::sigaction(SIGHUP, &hangUpBefore, nullptr);
    ::sigaction(SIGQUIT, &quitBefore, nullptr);
    ChildSignals::prepare();
    ASSERT_TRUE(state) << "the child did not tell its state";
    EXPECT_EQ(state->ignored & childSignalBit(SIGHUP), childSignalBit(SIGHUP));
    EXPECT_EQ(state->ignored & childSignalBit(SIGQUIT), 0u);
}
