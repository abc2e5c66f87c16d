#include "Platform/Windows/WindowList.h"

#include "Platform/Windows/InMemoryWindowList.h"
#include "Platform/Windows/X11WindowList.h"
#include "Platform/Workspace/XcbConnection.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<WindowList*> replacement{nullptr};
}

WindowList::~WindowList() = default;

WindowList& WindowList::shared() {
    if (WindowList* set = replacement.load()) {
        return *set;
    }
    static WindowList* standard = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        if (isRunningOnX11()) {
            standard = new X11WindowList();
        } else {
            standard = new InMemoryWindowList();
        }
    });
    return *standard;
}

void WindowList::setShared(WindowList* list) {
    replacement.store(list);
}
