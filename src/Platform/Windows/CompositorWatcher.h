#pragma once

#include <QObject>

// Whether a compositing manager runs on the display's own X screen (it owns
// _NET_WM_CM_S<screen>), followed while the program runs: windows that are
// see-through where a compositor blends them, and shaped to their outline
// where none does, switch when one starts or stops. Off X11 nothing
// composites and nothing changes.
class CompositorWatcher : public QObject {
    Q_OBJECT
public:
    // The one watcher of the application's X connection, made on first use
    // (on the thread of the application object).
    static CompositorWatcher& shared();

    bool isCompositing() const { return compositing_; }

Q_SIGNALS:
    // Told after the state changed, from the event loop.
    void compositingChanged(bool compositing);

private:
    CompositorWatcher();
    ~CompositorWatcher() override;
    void setCompositing(bool compositing);

    class EventFilter;
    EventFilter* filter_ = nullptr;
    bool compositing_ = false;
};
