/*
 * Holds what all clipboards share: the change listener, the record of refused answers and the
 * process-wide instance.
 */
#include "Platform/Clipboard/Clipboard.h"

#include "Platform/DesktopBackend.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<Clipboard*> replacementClipboard{nullptr};
}

Clipboard::~Clipboard() = default;

int Clipboard::setChangeListener(std::function<void()> listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
    return ++listenerToken_;
}

void Clipboard::removeChangeListener(int token) {
    std::lock_guard lock(listenerMutex_);
    // A stale token removes nothing: after registrations 1 and 2, removing 1 leaves the second
    // listener in place.
    if (token == listenerToken_) {
        listener_ = nullptr;
    }
}

void Clipboard::notifyChanged() {
    // The lock is held during the call, so a removal waits for a running listener; the listener
    // itself must not set or remove one, or it deadlocks.
    std::lock_guard lock(listenerMutex_);
    if (listener_) {
        listener_();
    }
}

void Clipboard::noteRefusedAnswer(qint64 size) {
    qint64 seen = refusedAnswerSize_.load();
    // Keeps the maximum without a lock: a failed exchange reloads `seen`, and the loop ends once a
    // size at least as large is stored.
    while (size > seen && !refusedAnswerSize_.compare_exchange_weak(seen, size)) {
    }
}

Clipboard& Clipboard::general() {
    if (Clipboard* set = replacementClipboard.load()) {
        return *set;
    }
    static Clipboard* standard = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { standard = DesktopBackend::makeClipboard(); });
    return *standard;
}

void Clipboard::setGeneral(Clipboard* clipboard) {
    replacementClipboard.store(clipboard);
}
