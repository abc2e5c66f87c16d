/*
 * Picks the window list the process shares: the replacement while one is set, else a default built
 * on first need and kept from then on.
 */
#include "Platform/Windows/WindowList.h"

#include "Platform/DesktopBackend.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<WindowList*> replacementWindowList{nullptr};
}

WindowList::~WindowList() = default;

WindowList& WindowList::shared() {
    if (WindowList* set = replacementWindowList.load()) {
        return *set;
    }
    static WindowList* standard = nullptr;
    static std::once_flag once;
    // Concurrent first callers wait here until the default exists.
    std::call_once(once, [] { standard = DesktopBackend::makeWindowList(); });
    return *standard;
}

void WindowList::setShared(WindowList* list) {
    replacementWindowList.store(list);
}
