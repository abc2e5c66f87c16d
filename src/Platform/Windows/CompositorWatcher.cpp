#include "Platform/Windows/CompositorWatcher.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace {
QNativeInterface::QX11Application* x11Application() {
    return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

// The screen the display names (":0.1" is screen 1): where our windows are.
int screenNumber(QNativeInterface::QX11Application* x11) {
    Display* display = x11->display();
    return display ? DefaultScreen(display) : 0;
}

xcb_window_t rootOfScreen(xcb_connection_t* c, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem > 1; ++i) {
        xcb_screen_next(&it);
    }
    return it.data ? it.data->root : XCB_NONE;
}

xcb_atom_t internAtom(xcb_connection_t* c, const QByteArray& name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}
}  // namespace

// Sees the XFixes notices of the compositor selection among the events of
// Qt's own connection.
class CompositorWatcher::EventFilter : public QAbstractNativeEventFilter {
public:
    EventFilter(CompositorWatcher* watcher, xcb_atom_t selection, xcb_window_t root, uint8_t firstEvent)
        : watcher_(watcher), selection_(selection), root_(root), notifyType_(firstEvent + XCB_XFIXES_SELECTION_NOTIFY) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != notifyType_) {
            return false;
        }
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection != selection_ || notify->window != root_) {
            return false;  // Qt's own notices of other selections
        }
        const bool compositing =
            notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE;
        // Windows change their drawing from the event loop, not inside the
        // connection's event handling.
        QMetaObject::invokeMethod(
            watcher_, [w = watcher_, compositing] { w->setCompositing(compositing); }, Qt::QueuedConnection);
        return false;
    }

private:
    CompositorWatcher* watcher_;
    xcb_atom_t selection_;
    xcb_window_t root_;
    uint8_t notifyType_;
};

CompositorWatcher& CompositorWatcher::shared() {
    // Made anew for an application object that follows a gone one.
    static QPointer<CompositorWatcher> watcher;
    if (!watcher) {
        watcher = new CompositorWatcher();
    }
    return *watcher;
}

// Lives as long as the application object.
CompositorWatcher::CompositorWatcher() : QObject(QCoreApplication::instance()) {
    auto* x11 = x11Application();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) {
        return;
    }
    const xcb_atom_t selection = internAtom(c, "_NET_WM_CM_S" + QByteArray::number(screenNumber(x11)));
    if (selection == XCB_ATOM_NONE) {
        return;
    }
    const xcb_window_t root = rootOfScreen(c, screenNumber(x11));
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present && root != XCB_NONE) {
        free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        // Asked before the owner is read, so no change falls between the two.
        xcb_xfixes_select_selection_input(c, root, selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        filter_ = new EventFilter(this, selection, root, xfixes->first_event);
        QCoreApplication::instance()->installNativeEventFilter(filter_);
    }
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    compositing_ = owner && owner->owner != XCB_NONE;
    free(owner);
}

// The filter takes itself out of the event dispatcher as it goes.
CompositorWatcher::~CompositorWatcher() { delete filter_; }

void CompositorWatcher::setCompositing(bool compositing) {
    if (compositing == compositing_) {
        return;
    }
    compositing_ = compositing;
    Q_EMIT compositingChanged(compositing);
}
