/*
 * Stands in for a real poster without sending any events: an accepted request is recorded, and one
 * made while unavailable returns false and leaves the record unchanged.
 */
#pragma once

#include "Platform/KeyEvents/KeyEventPoster.h"

#include <atomic>

// Counts the paste shortcuts it is asked to post and keeps the last keystroke.
class InMemoryKeyEventPoster : public KeyEventPoster {
public:
    bool isAvailable() override { return available_; }
    bool postPasteShortcut(PasteKeystroke keystroke) override {
        if (!available_) {
            return false;
        }
        // Stored before the count rises, so a thread that sees the new count finds this keystroke
        // or a later one.
        lastKeystroke_ = keystroke;
        ++pasteShortcuts_;
        return true;
    }

    void setAvailable(bool available) { available_ = available; }
    int pasteShortcutCount() const { return pasteShortcuts_; }
    PasteKeystroke lastKeystroke() const { return lastKeystroke_; }

private:
    std::atomic<bool> available_{true};
    std::atomic<int> pasteShortcuts_{0};
    std::atomic<PasteKeystroke> lastKeystroke_{PasteKeystroke::controlV};
};
