/*
 * Picks the poster that callers share: the replacement while one is set, else a default built on
 * first need.
 */
#include "Platform/KeyEvents/KeyEventPoster.h"

#include "Platform/DesktopBackend.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<KeyEventPoster*> replacementPoster{nullptr};
}

KeyEventPoster::~KeyEventPoster() = default;

KeyEventPoster& KeyEventPoster::shared() {
    if (KeyEventPoster* set = replacementPoster.load()) {
        return *set;
    }
    static KeyEventPoster* standard = nullptr;
    static std::once_flag once;
    // Concurrent first callers wait here and get the same poster, which nothing here deletes.
    std::call_once(once, [] { standard = DesktopBackend::makeKeyEventPoster(); });
    return *standard;
}

void KeyEventPoster::setShared(KeyEventPoster* poster) {
    replacementPoster.store(poster);
}
