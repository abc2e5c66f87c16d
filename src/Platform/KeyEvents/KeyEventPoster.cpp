#include "Platform/KeyEvents/KeyEventPoster.h"

#include "Platform/DesktopBackend.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<KeyEventPoster*> replacement{nullptr};
}

KeyEventPoster::~KeyEventPoster() = default;

KeyEventPoster& KeyEventPoster::shared() {
    if (KeyEventPoster* set = replacement.load()) {
        return *set;
    }
    static KeyEventPoster* standard = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { standard = DesktopBackend::makeKeyEventPoster(); });
    return *standard;
}

void KeyEventPoster::setShared(KeyEventPoster* poster) {
    replacement.store(poster);
}
