// The web engine's helper program (its zygote, renderers and other helper
// processes), as the one Qt ships, for a Pelu started with SIGHUP ignored
// (nohup). The web engine sets SIGHUP back to its default as each helper
// starts; this program keeps it ignored when it was ignored as the helper
// started, as nohup means for every program under Pelu. Pelu names it to the
// web engine (QTWEBENGINEPROCESS_PATH) only then.
#include <QCoreApplication>

#include <csignal>
#include <ctime>

#include <dlfcn.h>

namespace QtWebEngineCore {
int processMain(int argc, const char** argv);
}

// The web engine's own time look-ups, which a sandboxed helper asks of the
// zygote; Qt's helper program hands them on the same way.
namespace sandbox {
struct tm* localtime_override(const time_t* time);
struct tm* localtime_r_override(const time_t* time, struct tm* result);
}  // namespace sandbox

namespace {

using Sigaction = int (*)(int, const struct sigaction*, struct sigaction*);

Sigaction cLibrarySigaction() {
    static const auto function = reinterpret_cast<Sigaction>(::dlsym(RTLD_NEXT, "sigaction"));
    return function;
}

bool hangUpIgnoredAtStart = false;

[[gnu::constructor(101)]] void lookAtHangUp() {
    struct sigaction hangUp {};
    hangUpIgnoredAtStart = cLibrarySigaction()(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler == SIG_IGN;
}

}  // namespace

extern "C" {

struct tm* localtime(const time_t* time) { return sandbox::localtime_override(time); }

struct tm* localtime_r(const time_t* time, struct tm* result) { return sandbox::localtime_r_override(time, result); }

// An ignored SIGHUP set back to its default stays ignored.
int sigaction(int signal, const struct sigaction* action, struct sigaction* old) noexcept {
    if (signal == SIGHUP && hangUpIgnoredAtStart && action && !(action->sa_flags & SA_SIGINFO) &&
        action->sa_handler == SIG_DFL) {
        struct sigaction ignore = *action;
        ignore.sa_handler = SIG_IGN;
        return cLibrarySigaction()(signal, &ignore, old);
    }
    return cLibrarySigaction()(signal, action, old);
}

}  // extern "C"

int main(int argc, const char** argv) {
    QCoreApplication application(argc, const_cast<char**>(argv));
    return QtWebEngineCore::processMain(argc, argv);
}
