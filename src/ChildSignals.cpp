#include "ChildSignals.h"

#include "Base/StopSignals.h"

#include <csignal>
#include <cstdarg>

#include <dlfcn.h>
#include <pthread.h>
#include <spawn.h>
#include <unistd.h>

namespace {

using Execve = int (*)(const char*, char* const[], char* const[]);
using Fexecve = int (*)(int, char* const[], char* const[]);
using Execveat = int (*)(int, const char*, char* const[], char* const[], int);
using Spawn = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                      char* const[], char* const[]);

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
}

// Whatever links this file, a test too, finds them before its main().
[[gnu::constructor(101)]] void lookUpTheCLibraryEarly() { lookUpTheCLibrary(); }

void ignoreBrokenPipe(int) {}

// Opens the stop signals on the calling thread; `saved` takes the mask it had,
// for an exec that fails to set back.
void openStopSignals(sigset_t* saved) {
    const sigset_t signals = StopSignals::set();
    ::pthread_sigmask(SIG_UNBLOCK, &signals, saved);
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
    ::posix_spawnattr_setflags(&attributes, short(flags | POSIX_SPAWN_SETSIGMASK));
    // A spawn that sets its signals back to their defaults (GLib's does, for
    // SIGHUP among them) leaves an ignored SIGHUP ignored: Pelu was started
    // by nohup, which means it for every program under it.
    struct sigaction hangUp {};
    sigset_t defaults;
    if ((flags & POSIX_SPAWN_SETSIGDEF) && ::sigaction(SIGHUP, nullptr, &hangUp) == 0 &&
        hangUp.sa_handler == SIG_IGN && ::posix_spawnattr_getsigdefault(&attributes, &defaults) == 0) {
        sigdelset(&defaults, SIGHUP);
        ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    }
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
    struct sigaction action {};
    action.sa_handler = ignoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

// The C library's names: every library's call to them comes here first.
//
// The exec functions leave AddressSanitizer's marks off their frames: a child
// made by vfork, or by a clone that shares its parent's memory (QProcess's),
// runs on memory of its parent's, and a frame that an exec replaces never
// returns to take its marks back; the parent would find them there later.
extern "C" {

[[gnu::no_sanitize_address]] int execve(const char* path, char* const argv[], char* const envp[]) noexcept {
    sigset_t saved;
    openStopSignals(&saved);
    const int failed = cLibrary.execve(path, argv, envp);
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return failed;
}

[[gnu::no_sanitize_address]] int execv(const char* path, char* const argv[]) noexcept { return execve(path, argv, environ); }

[[gnu::no_sanitize_address]] int execvpe(const char* file, char* const argv[], char* const envp[]) noexcept {
    sigset_t saved;
    openStopSignals(&saved);
    const int failed = cLibrary.execvpe(file, argv, envp);
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return failed;
}

[[gnu::no_sanitize_address]] int execvp(const char* file, char* const argv[]) noexcept { return execvpe(file, argv, environ); }

[[gnu::no_sanitize_address]] int fexecve(int fd, char* const argv[], char* const envp[]) noexcept {
    sigset_t saved;
    openStopSignals(&saved);
    const int failed = cLibrary.fexecve(fd, argv, envp);
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return failed;
}

[[gnu::no_sanitize_address]] int execveat(int dirfd, const char* path, char* const argv[], char* const envp[], int flags) noexcept {
    sigset_t saved;
    openStopSignals(&saved);
    const int failed = cLibrary.execveat(dirfd, path, argv, envp, flags);
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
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

}  // extern "C"
