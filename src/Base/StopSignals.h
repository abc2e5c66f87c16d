#pragma once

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

}  // namespace StopSignals
