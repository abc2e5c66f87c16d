#include "Platform/KeyEvents/KeyEventPoster.h"

#include "Platform/KeyEvents/InMemoryKeyEventPoster.h"
#include "Platform/KeyEvents/X11KeyEventPoster.h"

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
    std::call_once(once, [] {
        if (isRunningOnX11()) {
            standard = new X11KeyEventPoster();
        } else {
            standard = new InMemoryKeyEventPoster();
        }
    });
    return *standard;
}

void KeyEventPoster::setShared(KeyEventPoster* poster) {
    replacement.store(poster);
}
