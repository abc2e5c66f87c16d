#pragma once

#include "Platform/KeyEvents/KeyEventPoster.h"

#include <atomic>

// Counts the paste shortcuts it is asked to post.
class InMemoryKeyEventPoster : public KeyEventPoster {
public:
    bool isAvailable() override { return available_; }
    bool postPasteShortcut() override {
        if (!available_) {
            return false;
        }
        ++pasteShortcuts_;
        return true;
    }

    void setAvailable(bool available) { available_ = available; }
    int pasteShortcutCount() const { return pasteShortcuts_; }

private:
    std::atomic<bool> available_{true};
    std::atomic<int> pasteShortcuts_{0};
};
