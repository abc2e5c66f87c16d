#pragma once

#include "Platform/Windows/WindowList.h"

#include <QHash>

// A window list that tests fill by hand; notify() plays a window change.
class InMemoryWindowList : public WindowList {
public:
    QList<ClientWindow> windows;
    int listReads = 0;

    QList<ClientWindow> clientWindows() override;
    int watch(quint32 window, std::function<void()> onChange) override;
    void unwatch(int token) override;

    void notify(quint32 window);
    int watcherCount() const { return int(watchers_.size()); }

private:
    struct Watcher {
        quint32 window;
        std::function<void()> onChange;
    };
    QHash<int, Watcher> watchers_;
    int nextToken_ = 1;
};
