#pragma once

#include <functional>
#include <utility>

// Owns one observer registration (a notification observer or a settings
// observation). While the token lives the observer stays registered;
// remove() or destroying the token removes it. Removing twice is harmless.
// Move-only.
class NotificationObserverToken {
public:
    NotificationObserverToken() = default;
    explicit NotificationObserverToken(std::function<void()> remover) : remover_(std::move(remover)) {}
    ~NotificationObserverToken() { remove(); }

    NotificationObserverToken(NotificationObserverToken&& other) noexcept
        : remover_(std::exchange(other.remover_, nullptr)) {}
    NotificationObserverToken& operator=(NotificationObserverToken&& other) noexcept {
        if (this != &other) {
            remove();
            remover_ = std::exchange(other.remover_, nullptr);
        }
        return *this;
    }
    NotificationObserverToken(const NotificationObserverToken&) = delete;
    NotificationObserverToken& operator=(const NotificationObserverToken&) = delete;

    void remove() {
        if (auto remover = std::exchange(remover_, nullptr)) {
            remover();
        }
    }
    bool isActive() const { return static_cast<bool>(remover_); }

private:
    std::function<void()> remover_;
};
