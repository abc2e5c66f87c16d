#include "ChildSignals.h"

#include "Base/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <iterator>

#include <dlfcn.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Execve = int (*)(const char*, char* const[], char* const[]);
using Fexecve = int (*)(int, char* const[], char* const[]);
using Execveat = int (*)(int, const char*, char* const[], char* const[], int);
using Spawn = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                      char* const[], char* const[]);
using System = int (*)(const char*);
using Popen = FILE* (*)(const char*, const char*);

// The C library's own functions. Looked up before any thread starts: a child
// made by vfork may call nothing that takes a lock or allocates, as a look-up
// does.
struct CLibrary {
    Execve execve = nullptr;
    Execve execvpe = nullptr;
    Fexecve fexecve = nullptr;
    Execveat execveat = nullptr;
    Spawn posixSpawn = nullptr;
    Spawn posixSpawnp = nullptr;
    System system = nullptr;
    Popen popen = nullptr;
};
CLibrary cLibrary;

template <typename Function>
void lookUpInCLibrary(Function& function, const char* name) {
    if (!function) function = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void lookUpTheCLibrary() {
    lookUpInCLibrary(cLibrary.execve, "execve");
    lookUpInCLibrary(cLibrary.execvpe, "execvpe");
    lookUpInCLibrary(cLibrary.fexecve, "fexecve");
    lookUpInCLibrary(cLibrary.execveat, "execveat");
    lookUpInCLibrary(cLibrary.posixSpawn, "posix_spawn");
    lookUpInCLibrary(cLibrary.posixSpawnp, "posix_spawnp");
    lookUpInCLibrary(cLibrary.system, "system");
    lookUpInCLibrary(cLibrary.popen, "popen");
}

// Whether SIGHUP was ignored as Pelu started (nohup): then every program it
// starts begins with it ignored too. Noted before main() and again by
// prepare(), before any thread starts.
bool hangUpIgnoredAtStart = false;

void noteHangUp() {
    struct sigaction hangUp {};
    hangUpIgnoredAtStart = ::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler == SIG_IGN;
}

// Whatever links this file, a test too, finds them before its main().
[[gnu::constructor(101)]] void lookUpTheCLibraryEarly() {
    lookUpTheCLibrary();
    noteHangUp();
}

void ignoreBrokenPipe(int) {}

// A signal's disposition as the kernel holds it (Linux's generic layout).
// The process about to exec may be a child made by vfork, or by a clone that
// shares its parent's memory: it sets its dispositions by the system call
// itself, past any library or sanitizer that stands in front of sigaction
// and would write its own record of them into the parent's memory.
struct KernelAction {
    void (*handler)(int) = SIG_DFL;
    unsigned long flags = 0;
    void (*restorer)() = nullptr;
    unsigned long long mask = 0;  // the kernel's 64 signals
};

int setKernelAction(int signal, const KernelAction* action, KernelAction* old) {
    return int(::syscall(SYS_rt_sigaction, signal, action, old, sizeof(KernelAction::mask)));
}

// The signals a program is given at their defaults: the stop signals and
// SIGPIPE (which Qt ignores for the whole process at its first write to a
// socket).
constexpr int kSignalsSetBack[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};
constexpr int kSignalsSetBackCount = int(std::size(kSignalsSetBack));

// What the process about to become a program had, to set back when the exec
// fails.
struct BeforeExec {
    sigset_t mask;
    KernelAction actions[kSignalsSetBackCount];
};

// In the process that is about to become a program: the stop signals and
// SIGPIPE at their defaults (SIGHUP ignored under nohup), whatever the
// library that made it did to them, and only then the stop signals opened,
// so that one sent now ends this process, as it will the program, rather
// than running Pelu's handler here (which would write into Pelu's own stop
// pipe, still open in this process).
void setUpForExec(BeforeExec& before) {
    for (int index = 0; index < kSignalsSetBackCount; ++index) {
        const int signal = kSignalsSetBack[index];
        KernelAction action;
        if (signal == SIGHUP && hangUpIgnoredAtStart) action.handler = SIG_IGN;
        setKernelAction(signal, &action, &before.actions[index]);
    }
    const sigset_t signals = StopSignals::set();
    ::pthread_sigmask(SIG_UNBLOCK, &signals, &before.mask);
}

// Keeps the exec's errno, which a caller that searches the path reads.
void setBackAfterFailedExec(const BeforeExec& before) {
    const int savedErrno = errno;
    ::pthread_sigmask(SIG_SETMASK, &before.mask, nullptr);
    for (int index = 0; index < kSignalsSetBackCount; ++index) {
        setKernelAction(kSignalsSetBack[index], &before.actions[index], nullptr);
    }
    errno = savedErrno;
}

// After fork(), in the child, which may run on without an exec: the stop
// signals at their defaults (SIGHUP ignored under nohup), then open, as in
// setUpForExec. SIGPIPE stays as the parent had it, for the code that goes
// on in the child.
void setUpForkedChild() {
    KernelAction action;
    for (const int signal : {SIGTERM, SIGINT}) setKernelAction(signal, &action, nullptr);
    action.handler = hangUpIgnoredAtStart ? SIG_IGN : SIG_DFL;
    setKernelAction(SIGHUP, &action, nullptr);
    const sigset_t signals = StopSignals::set();
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

// Catches SIGPIPE again where something set it to be ignored: for Pelu the
// same (a write to a pipe whose reader has gone fails), but a program
// started by a spawn of the C library's own then gets it at its default.
void catchBrokenPipe() {
    struct sigaction action {};
    action.sa_handler = ignoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

// The attributes a spawn passes on: the caller's, with the signal mask
// (theirs, or else the calling thread's) without the stop signals.
posix_spawnattr_t spawnAttributesWithStopSignalsOpen(const posix_spawnattr_t* given) {
    posix_spawnattr_t attributes;
    if (given) {
        attributes = *given;  // plain values: a copy needs no destroy of its own
    } else {
        ::posix_spawnattr_init(&attributes);
    }
    short flags = 0;
    ::posix_spawnattr_getflags(&attributes, &flags);
    sigset_t mask;
    if (flags & POSIX_SPAWN_SETSIGMASK) {
        ::posix_spawnattr_getsigmask(&attributes, &mask);
    } else {
        ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    }
    const sigset_t stopSignals = StopSignals::set();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&stopSignals, signal)) sigdelset(&mask, signal);
    }
    ::posix_spawnattr_setsigmask(&attributes, &mask);
    // The stop signals and SIGPIPE back to their defaults, with whatever the
    // caller names; an ignored SIGHUP stays ignored (a spawn that sets its
    // signals back, as GLib's does, names SIGHUP among them): Pelu was
    // started by nohup, which means it for every program under it.
    sigset_t defaults;
    if (flags & POSIX_SPAWN_SETSIGDEF) {
        ::posix_spawnattr_getsigdefault(&attributes, &defaults);
    } else {
        sigemptyset(&defaults);
    }
    for (const int signal : kSignalsSetBack) sigaddset(&defaults, signal);
    if (hangUpIgnoredAtStart) sigdelset(&defaults, SIGHUP);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, short(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    return attributes;
}

// How many arguments execl and its kin were given, up to their null pointer.
int countArguments(const char* first, va_list& list) {
    int count = 0;
    for (const char* argument = first; argument; argument = va_arg(list, const char*)) ++count;
    return count;
}

// Those arguments into `arguments`, which has room for them and the null
// pointer after them.
void collectArguments(const char* first, va_list& list, const char** arguments) {
    int count = 0;
    for (const char* argument = first; argument; argument = va_arg(list, const char*)) arguments[count++] = argument;
    arguments[count] = nullptr;
}

}  // namespace

void ChildSignals::prepare() {
    lookUpTheCLibrary();
    noteHangUp();
    catchBrokenPipe();
    static const bool forkHandled = ::pthread_atfork(nullptr, nullptr, setUpForkedChild) == 0;
    (void)forkHandled;
}

// The C library's names: every library's call to them comes here first.
//
// The exec functions leave AddressSanitizer's marks off their frames: a child
// made by vfork, or by a clone that shares its parent's memory (QProcess's),
// runs on memory of its parent's, and a frame that an exec replaces never
// returns to take its marks back; the parent would find them there later.
extern "C" {

[[gnu::no_sanitize_address]] int execve(const char* path, char* const argv[], char* const envp[]) noexcept {
    BeforeExec before;
    setUpForExec(before);
    const int failed = cLibrary.execve(path, argv, envp);
    setBackAfterFailedExec(before);
    return failed;
}

[[gnu::no_sanitize_address]] int execv(const char* path, char* const argv[]) noexcept { return execve(path, argv, environ); }

[[gnu::no_sanitize_address]] int execvpe(const char* file, char* const argv[], char* const envp[]) noexcept {
    BeforeExec before;
    setUpForExec(before);
    const int failed = cLibrary.execvpe(file, argv, envp);
    setBackAfterFailedExec(before);
    return failed;
}

[[gnu::no_sanitize_address]] int execvp(const char* file, char* const argv[]) noexcept { return execvpe(file, argv, environ); }

[[gnu::no_sanitize_address]] int fexecve(int fd, char* const argv[], char* const envp[]) noexcept {
    BeforeExec before;
    setUpForExec(before);
    const int failed = cLibrary.fexecve(fd, argv, envp);
    setBackAfterFailedExec(before);
    return failed;
}

[[gnu::no_sanitize_address]] int execveat(int dirfd, const char* path, char* const argv[], char* const envp[], int flags) noexcept {
    BeforeExec before;
    setUpForExec(before);
    const int failed = cLibrary.execveat(dirfd, path, argv, envp, flags);
    setBackAfterFailedExec(before);
    return failed;
}

}  // extern "C"

namespace {

// execl and its kin, on to execve or execvpe: their arguments, up to the null
// pointer (then the environment, for execle), go on the stack, since a child
// made by vfork may not allocate.
enum class Listed { path, searched, pathThenEnvironment };

[[gnu::no_sanitize_address]] int execListed(Listed listed, const char* name, const char* arg, va_list& list) {
    va_list counting;
    va_copy(counting, list);
    const int count = countArguments(arg, counting);
    va_end(counting);
    const char* arguments[count + 1];
    collectArguments(arg, list, arguments);
    char* const* environment = listed == Listed::pathThenEnvironment ? va_arg(list, char* const*) : environ;
    char* const* argv = const_cast<char* const*>(arguments);
    return listed == Listed::searched ? execvpe(name, argv, environment) : execve(name, argv, environment);
}

}  // namespace

extern "C" {

[[gnu::no_sanitize_address]] int execl(const char* path, const char* arg, ...) noexcept {
    va_list list;
    va_start(list, arg);
    const int failed = execListed(Listed::path, path, arg, list);
    va_end(list);
    return failed;
}

[[gnu::no_sanitize_address]] int execlp(const char* file, const char* arg, ...) noexcept {
    va_list list;
    va_start(list, arg);
    const int failed = execListed(Listed::searched, file, arg, list);
    va_end(list);
    return failed;
}

[[gnu::no_sanitize_address]] int execle(const char* path, const char* arg, ...) noexcept {
    va_list list;
    va_start(list, arg);
    const int failed = execListed(Listed::pathThenEnvironment, path, arg, list);
    va_end(list);
    return failed;
}

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    const posix_spawnattr_t open = spawnAttributesWithStopSignalsOpen(attributes);
    return cLibrary.posixSpawn(pid, path, actions, &open, argv, envp);
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    const posix_spawnattr_t open = spawnAttributesWithStopSignalsOpen(attributes);
    return cLibrary.posixSpawnp(pid, file, actions, &open, argv, envp);
}

// The C library's system and popen start /bin/sh by a spawn of their own,
// which gives the shell the calling thread's mask and leaves an ignored
// signal ignored: the stop signals are opened on this thread for the call
// (popen returns once the shell is started, system once it has ended; a stop
// signal meanwhile runs Pelu's handler here, which starts the stop as the
// taking thread would), and SIGPIPE is caught rather than ignored.
int system(const char* command) {
    catchBrokenPipe();
    const sigset_t signals = StopSignals::set();
    sigset_t saved;
    ::pthread_sigmask(SIG_UNBLOCK, &signals, &saved);
    const int status = cLibrary.system(command);
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return status;
}

FILE* popen(const char* command, const char* mode) {
    catchBrokenPipe();
    const sigset_t signals = StopSignals::set();
    sigset_t saved;
    ::pthread_sigmask(SIG_UNBLOCK, &signals, &saved);
    FILE* const stream = cLibrary.popen(command, mode);
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return stream;
}

}  // extern "C"
