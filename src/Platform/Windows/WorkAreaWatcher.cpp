#include "Platform/Windows/WorkAreaWatcher.h"

#include "Platform/Windows/DisplayServer.h"
#include "Platform/Workspace/XcbConnection.h"
#include "Platform/Workspace/XcbEventThread.h"

#include <QGuiApplication>
#include <QHash>
#include <QMutexLocker>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace {
xcb_connection_t* applicationConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

constexpr auto values32 = &XcbConnection::values32;

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom, xcb_atom_t type) {
    return xcb_get_property(c, 0, window, atom, type, 0, 4096);
}

// The children of a window, bottom first; none when it is gone.
QList<xcb_window_t> queriedChildren(xcb_connection_t* c, xcb_query_tree_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_query_tree_reply(c, cookie, &error);
    std::free(error);
    QList<xcb_window_t> children;
    if (reply) {
        const xcb_window_t* data = xcb_query_tree_children(reply);
        children = QList<xcb_window_t>(data, data + xcb_query_tree_children_length(reply));
    }
    std::free(reply);
    return children;
}

// Asks the server to tell this connection of the `events` of `window` (in
// place of those asked before; other clients' choices stay as they are).
void watch(xcb_connection_t* c, xcb_window_t window, uint32_t events) {
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
}

const xcb_screen_t* screenOf(xcb_connection_t* c, xcb_window_t root) {
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == root) {
            return it.data;
        }
    }
    return nullptr;
}

using Atoms = WorkAreaWatcher::Atoms;

void readWorkArea(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms, WorkAreaWatcher::Desktop& desktop) {
    const auto areas = askProperty(c, root, atoms.workArea, XCB_ATOM_CARDINAL);
    const auto current = askProperty(c, root, atoms.currentDesktop, XCB_ATOM_CARDINAL);
    desktop.workAreas = values32(c, areas, XCB_ATOM_CARDINAL);
    desktop.currentDesktop = values32(c, current, XCB_ATOM_CARDINAL).value(0);
}

// What a walk through the windows found.
struct Walk {
    QList<QList<quint32>> struts;
    // Each window looked at.
    QSet<quint32> seen;
    // The windows whose mapping or end changes what the struts leave: each
    // with a strut, mapped or not, and the frame around it.
    QSet<quint32> bearers;
    // A window with a strut deeper than the walk looks: any window's mapping
    // may then matter.
    bool deepBearer = false;
};

// The struts of the mapped windows that may be docks: the clients the window
// manager lists, the root's children (bars that are not managed, clients of
// a window manager that does not reparent) and their children (clients in
// the frames of one that does). Each request goes out before any reply is
// read, so this costs three round trips however many windows there are.
// With `watching`, each window is watched before it is read: the root's
// children for their properties and children, the others for their
// properties and their own mapping, reparenting and end.
Walk dockStruts(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms, bool watching) {
    // Past this many windows a desktop is not one to look through.
    constexpr qsizetype kMaxWindows = 4096;
    const auto listCookie = askProperty(c, root, atoms.clientList, XCB_ATOM_WINDOW);
    const QList<xcb_window_t> topLevels = queriedChildren(c, xcb_query_tree(c, root)).mid(0, kMaxWindows);
    QList<xcb_window_t> candidates;
    for (const quint32 client : values32(c, listCookie, XCB_ATOM_WINDOW)) {
        candidates.append(xcb_window_t(client));
    }
    candidates += topLevels;
    QHash<xcb_window_t, xcb_window_t> parents;
    QList<xcb_query_tree_cookie_t> trees;
    for (const xcb_window_t window : topLevels) {
        parents.insert(window, root);
        if (watching) {
            watch(c, window, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
        }
        trees.append(xcb_query_tree(c, window));
    }
    for (qsizetype i = 0; i < trees.size(); ++i) {
        for (const xcb_window_t child : queriedChildren(c, trees[i])) {
            parents.insert(child, topLevels[i]);
            candidates.append(child);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    candidates.resize(std::min(candidates.size(), kMaxWindows));

    struct Asked {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t partial;
        xcb_get_property_cookie_t plain;
    };
    QList<Asked> asked;
    asked.reserve(candidates.size());
    for (const xcb_window_t window : candidates) {
        // The root's children are watched already; a client list naming
        // the root itself must not take its watch away.
        if (watching && window != root && parents.value(window) != root) {
            watch(c, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
        }
        asked.append({window, xcb_get_window_attributes(c, window),
                      askProperty(c, window, atoms.strutPartial, XCB_ATOM_CARDINAL),
                      askProperty(c, window, atoms.strut, XCB_ATOM_CARDINAL)});
    }
    Walk walk;
    walk.seen = QSet<quint32>(candidates.begin(), candidates.end());
    for (const Asked& one : asked) {
        xcb_generic_error_t* error = nullptr;
        auto* attributes = xcb_get_window_attributes_reply(c, one.attributes, &error);
        std::free(error);
        const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        QList<quint32> strut = values32(c, one.partial, XCB_ATOM_CARDINAL);
        QList<quint32> plainStrut = values32(c, one.plain, XCB_ATOM_CARDINAL);
        if (strut.size() < 12) {
            strut = plainStrut.mid(0, 4);
        }
        if (strut.size() < 4) {
            continue;
        }
        walk.bearers.insert(one.window);
        const xcb_window_t parent = parents.value(one.window, XCB_WINDOW_NONE);
        if (parent == XCB_WINDOW_NONE) {
            walk.deepBearer = walk.deepBearer || one.window != root;
        } else if (parent != root) {
            walk.bearers.insert(parent);
        }
        if (mapped) {
            walk.struts.append(strut);
        }
    }
    return walk;
}
}  // namespace

WorkAreaWatcher* WorkAreaWatcher::shared() {
    // Made anew for an application object that follows a gone one.
    static QPointer<WorkAreaWatcher> watcher;
    if (!watcher && applicationConnection()) {
        watcher = new WorkAreaWatcher(qGuiApp);
    }
    return watcher;
}

// Lives as long as the application object.
WorkAreaWatcher::WorkAreaWatcher(QObject* application) : QObject(application) {
    const xcb_setup_t* setup = xcb_get_setup(applicationConnection());
    ownIds_ = {setup->resource_id_base, setup->resource_id_mask};
    auto own = std::make_unique<XcbConnection>(DisplayServer::displayName().toLocal8Bit());
    xcb_connection_t* c = own->isValid() ? own->raw() : applicationConnection();
    root_ = own->isValid() ? own->root() : xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (const xcb_screen_t* screen = screenOf(c, root_)) {
        desktop_.root = QSize(screen->width_in_pixels, screen->height_in_pixels);
    }
    // Asked together: one round trip for all.
    const QByteArray names[] = {"_NET_WORKAREA", "_NET_CURRENT_DESKTOP", "_NET_CLIENT_LIST", "_NET_WM_STRUT_PARTIAL",
                                "_NET_WM_STRUT"};
    quint32* const atoms[] = {&atoms_.workArea, &atoms_.currentDesktop, &atoms_.clientList, &atoms_.strutPartial,
                              &atoms_.strut};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i) {
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(names[i].size()), names[i].constData());
    }
    for (size_t i = 0; i < std::size(names); ++i) {
        auto* reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
        *atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    if (!own->isValid()) {
        return;
    }
    x_ = std::move(own);
    // Before anything is read.
    watch(x_->raw(), root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
    xcb_flush(x_->raw());
    // Keeps what the server tells taken in while nobody looks, so it does
    // not pile up in the server.
    events_ = std::make_unique<XcbEventThread>();
    events_->start(x_->raw(), [this] {
        QMutexLocker lock(&x_->lock());
        takeEvents();
    });
}

WorkAreaWatcher::~WorkAreaWatcher() {
    if (events_) {
        events_->stop();
    }
}

WorkAreaWatcher::Desktop WorkAreaWatcher::desktop() {
    const Atoms& atoms = atoms_;
    if (!x_) {
        Desktop desktop;
        desktop.root = desktop_.root;
        if (xcb_connection_t* c = applicationConnection()) {
            readWorkArea(c, root_, atoms, desktop);
            if (desktop.workAreas.isEmpty()) {
                desktop.struts = dockStruts(c, root_, atoms, false).struts;
            }
        }
        return desktop;
    }
    QMutexLocker lock(&x_->lock());
    xcb_connection_t* c = x_->raw();
    // Once the server has answered, every event it sent before is in hand.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    takeEvents();
    if (std::exchange(workAreaChanged_, false)) {
        readWorkArea(c, root_, atoms, desktop_);
    }
    if (desktop_.workAreas.isEmpty() && std::exchange(strutsChanged_, false)) {
        Walk walk = dockStruts(c, root_, atoms, true);
        desktop_.struts = std::move(walk.struts);
        seen_ = std::move(walk.seen);
        bearers_ = std::move(walk.bearers);
        deepBearer_ = walk.deepBearer;
    }
    // What came meanwhile tells the next look.
    takeEvents();
    return desktop_;
}

void WorkAreaWatcher::takeEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_->raw())) {
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == root_) {
                workAreaChanged_ = workAreaChanged_ || notify->atom == atoms_.workArea ||
                                   notify->atom == atoms_.currentDesktop;
                strutsChanged_ = strutsChanged_ || notify->atom == atoms_.clientList;
            } else {
                strutsChanged_ = strutsChanged_ || notify->atom == atoms_.strutPartial || notify->atom == atoms_.strut;
            }
            break;
        }
        // A window that was not there when the windows were read is not
        // mapped yet: its mapping tells. Our own windows (the panel, its
        // menus and notes) reserve no room.
        case XCB_MAP_NOTIFY: {
            const xcb_window_t window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            const bool unknown = !seen_.contains(window) && (window & ~ownIds_.mask) != ownIds_.base;
            strutsChanged_ = strutsChanged_ || deepBearer_ || unknown || bearers_.contains(window);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const xcb_window_t window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
            strutsChanged_ = strutsChanged_ || deepBearer_ || bearers_.contains(window);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            // Its number may be given to a window made later.
            const xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
            strutsChanged_ = strutsChanged_ || deepBearer_ || bearers_.contains(window);
            seen_.remove(window);
            bearers_.remove(window);
            break;
        }
        // Moved into or out of a frame: which windows count changed.
        case XCB_REPARENT_NOTIFY:
            strutsChanged_ = true;
            break;
        default:
            // Windows made (not mapped yet), moved or restacked; errors of
            // watches on windows gone meanwhile.
            break;
        }
        std::free(event);
    }
}
