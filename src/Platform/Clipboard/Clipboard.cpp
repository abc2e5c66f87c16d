#include "Platform/Clipboard/Clipboard.h"

#include "Platform/Clipboard/InMemoryClipboard.h"
#include "Platform/Clipboard/X11Clipboard.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<Clipboard*> replacement{nullptr};
}

Clipboard::~Clipboard() = default;

Clipboard& Clipboard::general() {
    if (Clipboard* set = replacement.load()) {
        return *set;
    }
    static Clipboard* standard = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        if (isRunningOnX11()) {
            auto* x11 = new X11Clipboard();
            if (x11->isValid()) {
                standard = x11;
                return;
            }
            delete x11;
        }
        standard = new InMemoryClipboard();
    });
    return *standard;
}

void Clipboard::setGeneral(Clipboard* clipboard) {
    replacement.store(clipboard);
}
