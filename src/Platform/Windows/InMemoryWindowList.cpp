/*
 * Hands out the public list as it stands and plays changes by calling the matching callbacks
 * directly inside notify().
 */
#include "Platform/Windows/InMemoryWindowList.h"

QList<ClientWindow> InMemoryWindowList::clientWindows() {
    ++listReads;
    return windows;
}

int InMemoryWindowList::watch(quint32 window, std::function<void()> onChange) {
    const int token = nextToken_++;
    watchers_.insert(token, Watcher{window, std::move(onChange)});
    return token;
}

void InMemoryWindowList::unwatch(int token) {
    watchers_.remove(token);
}

void InMemoryWindowList::notify(quint32 window) {
    // A copy, so a callback may watch or unwatch while the loop runs.
    const QList<Watcher> current = watchers_.values();
    for (const Watcher& watcher : current) {
        if (watcher.window == window && watcher.onChange) {
            watcher.onChange();
        }
    }
}
