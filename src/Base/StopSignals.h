#pragma once

#include <QProcess>

#include <csignal>
#include <pthread.h>

// The signals that stop Pelu cleanly: SIGTERM (a session ends it), SIGINT
// (Ctrl+C) and SIGHUP (the terminal it was started from closes; a session's
// end may send it right after SIGTERM). Pelu keeps them blocked on every
// thread but the one that takes them.
namespace StopSignals {

inline sigset_t set() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

// The programs `process` starts begin with these signals open, as a session
// starts them. Qt starts a program without running the fork handlers, so
// the child would otherwise keep the block it inherits: every QProcess of
// Pelu goes through here before it starts.
inline void openInChild(QProcess& process) {
    // Built here: the child, between fork and exec, may only make
    // async-signal-safe calls.
    const sigset_t signals = set();
    process.setChildProcessModifier([signals] { ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr); });
}

}  // namespace StopSignals
