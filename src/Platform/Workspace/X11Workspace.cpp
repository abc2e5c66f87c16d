/*
 * Answers questions about windows and applications by asking the X server over the connection x_,
 * and maps a window to an application through its WM_CLASS, its process and the desktop entries.
 * Methods ending in Locked expect the caller to hold x_.lock(), as do clientWindows() and
 * describe(); hasWindowManager() and applicationForWindow() take it themselves, so they are called
 * while it is free. A second connection, follower_, serves to wake a thread when
 * _NET_ACTIVE_WINDOW changes. That thread reads the window over x_ and stores its application in
 * lastOtherFrontmost_, guarded by lastOtherMutex_, for the time when this process is in front.
 */
#include "Platform/Workspace/X11Workspace.h"

#include "Platform/Workspace/DesktopApps.h"
#include "Platform/Workspace/DesktopEntryIndex.h"
#include "Base/Logging.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>

#include <xcb/res.h>

#include <cstdlib>
#include <utility>

namespace {

PELU_LOGGING_CATEGORY(lcWorkspace, "workspace")

QString processName(qint64 pid) {
    // A pid of 0 stands for an unknown process here; it gives an empty name, the same as a process
    // that has ended.
    if (pid <= 0) {
        return {};
    }
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The kernel ends the name with a newline, which trimmed() removes, and cuts it to 15
    // characters, so a longer program name arrives shortened.
    return QString::fromUtf8(comm.readAll()).trimmed();
}

// Splits the command line at its NUL bytes: prog, NUL, --new, NUL gives prog and --new. The last
// NUL leaves an empty piece, which the loop drops along with empty arguments, so positions can
// differ from those in argv.
QStringList processArguments(qint64 pid) {
    if (pid <= 0) {
        return {};
    }
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList arguments;
    for (const QByteArray& argument : cmdline.readAll().split('\0')) {
        if (!argument.isEmpty()) {
            arguments.append(QString::fromUtf8(argument));
        }
    }
    return arguments;
}

}  // namespace

// When a connection or the event thread could not be set up, no follower runs, and
// lastOtherFrontmost_ is filled only by calls of frontmostApplicationOtherThanOurs() that find
// another application in front.
X11Workspace::X11Workspace() {
    if (!x_.isValid() || !follower_.isValid() || !followerThread_.isValid()) {
        return;
    }
    // A change of the active window shows as a property change on the root. The request waits in
    // xcb's output buffer until the flush; without it the server might never learn that this
    // connection wants the events.
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(follower_.raw(), follower_.root(), XCB_CW_EVENT_MASK, mask);
    xcb_flush(follower_.raw());
    // The first read, on the event thread, notes the window in front now:
    // naming its application may scan the desktop entries, kept off start-up.
    followerThread_.start(follower_.raw(),
                          [this, active = follower_.atom("_NET_ACTIVE_WINDOW"), first = true]() mutable {
                              readActiveWindowEvents(active, std::exchange(first, false));
                          });
}

// The thread's callback uses the connections and the mutex of this object, so it is stopped before
// the members are destroyed.
X11Workspace::~X11Workspace() { followerThread_.stop(); }

// Drains the events queued on follower_ and, however many changes were among them, reads the
// active window once, as it stands now. With `initial` it reads even when no event came.
void X11Workspace::readActiveWindowEvents(xcb_atom_t active, bool initial) {
    bool activeChanged = initial;
    while (xcb_generic_event_t* event = xcb_poll_for_event(follower_.raw())) {
        // The top bit of response_type marks an event sent by another client through SendEvent;
        // masking it off leaves the event code.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // The root reports changes of its other properties too, such as the client list, so
            // the atom is compared as well.
            activeChanged = activeChanged || (notify->window == follower_.root() && notify->atom == active);
        }
        std::free(event);
    }
    if (activeChanged) {
        // Asked over the main connection: waiting for an answer on the
        // follower's own connection could queue later events inside xcb,
        // where the event thread's wait on the socket would not see them.
        xcb_window_t window = XCB_WINDOW_NONE;
        {
            QMutexLocker lock(&x_.lock());
            window = x_.windowProperty(x_.root(), "_NET_ACTIVE_WINDOW").value_or(XCB_WINDOW_NONE);
        }
        // The block above has given the lock back, which applicationForWindow() takes itself. When
        // no window is active, the remembered application stays as it was.
        if (window != XCB_WINDOW_NONE) {
            noteFrontmost(applicationForWindow(window));
        }
    }
}

// Runs on the follower thread and on the threads that call frontmostApplicationOtherThanOurs(),
// hence the mutex. None, or this application, leaves the remembered one in place.
void X11Workspace::noteFrontmost(const std::optional<RunningApplication>& application) {
    if (application && !isOurs(*application)) {
        QMutexLocker lock(&lastOtherMutex_);
        lastOtherFrontmost_ = application;
    }
}

// With an editor in front, it remembers and returns the editor; once this process is in front, it
// returns the remembered editor. Noting it here as well covers a change the follower has not
// handled yet. With nothing in front the result is none, even if an application is remembered.
std::optional<RunningApplication> X11Workspace::frontmostApplicationOtherThanOurs() {
    const std::optional<RunningApplication> front = frontmostApplication();
    if (!front) {
        return std::nullopt;
    }
    if (!isOurs(*front)) {
        noteFrontmost(front);
        return front;
    }
    QMutexLocker lock(&lastOtherMutex_);
    return lastOtherFrontmost_;
}

// The root's property names a window of the window manager, and that window must name itself in
// the same property: if the root says 0x00600003, the property on 0x00600003 must hold 0x00600003
// too. An id left over from a window that no longer exists fails the second read.
bool X11Workspace::hasWindowManager() {
    QMutexLocker lock(&x_.lock());
    const std::optional<xcb_window_t> check = x_.windowProperty(x_.root(), "_NET_SUPPORTING_WM_CHECK");
    if (!check || *check == XCB_WINDOW_NONE) {
        return false;
    }
    const std::optional<xcb_window_t> self = x_.windowProperty(*check, "_NET_SUPPORTING_WM_CHECK");
    return self && *self == *check;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
    if (!x_.isValid()) {
        return std::nullopt;
    }
    const bool managed = hasWindowManager();
    QMutexLocker lock(&x_.lock());
    const xcb_window_t window = activeWindowLocked(managed);
    if (window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return applicationForWindowLocked(window);
}

// Gives the window as found, so it may be one that stands for no application, such as the window
// manager's own, for which frontmostApplication() gives none.
quint32 X11Workspace::activeWindow() {
    if (!x_.isValid()) {
        return XCB_WINDOW_NONE;
    }
    const bool managed = hasWindowManager();
    QMutexLocker lock(&x_.lock());
    return activeWindowLocked(managed);
}

// Prefers the window manager's word and asks for the input focus when there is none, be it that no
// window manager runs or that its property is empty. In the second case the result may be a window
// it does not manage.
xcb_window_t X11Workspace::activeWindowLocked(bool managed) {
    xcb_window_t window = XCB_WINDOW_NONE;
    if (managed) {
        window = x_.windowProperty(x_.root(), "_NET_ACTIVE_WINDOW").value_or(XCB_WINDOW_NONE);
    }
    if (window == XCB_WINDOW_NONE) {
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(x_.raw(), xcb_get_input_focus(x_.raw()), nullptr);
        if (focus) {
            window = focus->focus;
            std::free(focus);
        }
    }
    // With PointerRoot the keys go to whatever window is under the pointer, so, like focus on the
    // root, it belongs to no one window.
    if (window == XCB_INPUT_FOCUS_POINTER_ROOT || window == x_.root()) {
        return XCB_WINDOW_NONE;
    }
    return window;
}

// Reads the input focus alone and leaves _NET_ACTIVE_WINDOW aside, since a focused window outside
// the window manager's care need not appear there.
std::optional<RunningApplication> X11Workspace::keyboardFocusApplication() {
    if (!x_.isValid()) {
        return std::nullopt;
    }
    QMutexLocker lock(&x_.lock());
    xcb_window_t window = XCB_WINDOW_NONE;
    if (xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(x_.raw(), xcb_get_input_focus(x_.raw()), nullptr)) {
        window = focus->focus;
        std::free(focus);
    }
    if (window == XCB_WINDOW_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == x_.root()) {
        return std::nullopt;
    }
    return applicationForWindowLocked(window);
}

// Makes two tests. The focus must be with nobody, with the client of `previous`, or with an
// unmanaged window of ours. Then, under a window manager, the active window must be nobody's or of
// the client of `previous`; a window of ours does not pass there. Without a connection the answer
// is yes.
bool X11Workspace::mayHandKeyboardBack(quint32 previous, quint32 own) {
    if (!x_.isValid()) {
        return true;
    }
    const bool managed = hasWindowManager();
    QMutexLocker lock(&x_.lock());
    // The server gives each client a range of ids with the same upper bits. With a
    // resource_id_mask of 0x001fffff, clientMask is 0xffe00000: 0x02a00007 and 0x02a00010 both
    // reduce to 0x02a00000 and share a client, while 0x02c00003 reduces to 0x02c00000 and belongs
    // to another.
    const quint32 clientMask = ~xcb_get_setup(x_.raw())->resource_id_mask;
    const auto sameClient = [clientMask](xcb_window_t a, xcb_window_t b) {
        return a != XCB_WINDOW_NONE && b != XCB_WINDOW_NONE && (a & clientMask) == (b & clientMask);
    };
    // Compares by client, so a dialog of the previous window's program counts as `previous` too.
    // The window manager test stands last because it has to ask the server.
    const auto nobodysOrPrevious = [&](xcb_window_t window) {
        return window == XCB_WINDOW_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == x_.root() ||
               sameClient(window, previous) || isWindowManagerWindowLocked(window);
    };
    // Stays XCB_WINDOW_NONE when the focus cannot be read, which then counts as nobody's.
    xcb_window_t focus = XCB_WINDOW_NONE;
    if (xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(x_.raw(), xcb_get_input_focus(x_.raw()), nullptr)) {
        focus = reply->focus;
        std::free(reply);
    }
    // Our panel and popovers keep it until they hand it back; a window of
    // ours that the window manager manages (a settings window) took it.
    if (!nobodysOrPrevious(focus) && !(sameClient(focus, own) && isUnmanagedLocked(focus))) {
        return false;
    }
    // The window manager may name the window it activates before it hands
    // that window the focus.
    if (managed) {
        const xcb_window_t active = x_.windowProperty(x_.root(), "_NET_ACTIVE_WINDOW").value_or(XCB_WINDOW_NONE);
        if (!nobodysOrPrevious(active)) {
            return false;
        }
    }
    return true;
}

// Climbs to the highest ancestor of the same client, because the focus may be on a child while
// override-redirect matters on the top-level window. The climb ends at the root or at a window
// manager's frame, whose id has another base. A window that is gone counts as managed.
bool X11Workspace::isUnmanagedLocked(xcb_window_t window) {
    const quint32 clientMask = ~xcb_get_setup(x_.raw())->resource_id_mask;
    xcb_window_t top = window;
    for (xcb_window_t parent = x_.parentOf(top);
         parent != XCB_WINDOW_NONE && parent != x_.root() && (parent & clientMask) == (window & clientMask);
         parent = x_.parentOf(parent)) {
        top = parent;
    }
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(x_.raw(), xcb_get_window_attributes(x_.raw(), top), nullptr);
    const bool unmanaged = attributes && attributes->override_redirect;
    std::free(attributes);
    return unmanaged;
}

std::optional<RunningApplication> X11Workspace::applicationForWindow(quint32 window) {
    if (!x_.isValid() || window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    QMutexLocker lock(&x_.lock());
    return applicationForWindowLocked(window);
}

// Makes the test of hasWindowManager() under the lock the caller already holds, then compares id
// bases, so it recognises frames and helper windows made on the same connection as the check
// window, not just that window.
bool X11Workspace::isWindowManagerWindowLocked(xcb_window_t window) {
    const std::optional<xcb_window_t> check = x_.windowProperty(x_.root(), "_NET_SUPPORTING_WM_CHECK");
    if (!check || *check == XCB_WINDOW_NONE) {
        return false;
    }
    // A window manager that is gone leaves the root's property behind.
    const std::optional<xcb_window_t> self = x_.windowProperty(*check, "_NET_SUPPORTING_WM_CHECK");
    if (!self || *self != *check) {
        return false;
    }
    const quint32 clientMask = ~xcb_get_setup(x_.raw())->resource_id_mask;
    return (window & clientMask) == (*check & clientMask);
}

// Looks at the window, then at its ancestors of the same client, then at that client's listed
// windows, and stops at the first that names a class. If none does, the first one known by its
// program is the result.
std::optional<RunningApplication> X11Workspace::applicationForWindowLocked(xcb_window_t window) {
    // The window manager's own windows stand for no application: it puts the
    // focus on one of them when no application has it.
    if (isWindowManagerWindowLocked(window)) {
        return std::nullopt;
    }
    // A window that names no class (a toolkit's hidden clipboard owner, say)
    // is known only by its program, which several desktop entries may run:
    // the client's windows that do name a class come first, so that its copies
    // are put down to the application its windows stand for.
    std::optional<RunningApplication> byProgram;
    const auto named = [&](xcb_window_t w) -> std::optional<RunningApplication> {
        bool hasClass = false;
        std::optional<RunningApplication> app = describe(w, &hasClass);
        if (app) {
            // The result carries the window that was recognised, which need not be the one asked
            // about: for a hidden window it may be the client's main window, and activate() then
            // targets that one.
            app->window = w;
            // A match by program alone is kept and reported as no match, so that the search goes
            // on. If 0x02a00001 has just a pid, it becomes byProgram; a listed window 0x02a00007
            // with class Foo is then returned instead.
            if (!hasClass) {
                if (!byProgram) {
                    byProgram = app;
                }
                return std::nullopt;
            }
        }
        return app;
    };
    // The window itself, then its ancestors made by the same client, which
    // share its id base (a focused child window; a window manager's frame
    // around it stands for no application).
    const quint32 clientMask = ~xcb_get_setup(x_.raw())->resource_id_mask;
    // parentOf() gives XCB_WINDOW_NONE for a window that has vanished meanwhile, which ends the
    // climb.
    for (xcb_window_t w = window; w != XCB_WINDOW_NONE && w != x_.root() && (w & clientMask) == (window & clientMask);
         w = x_.parentOf(w)) {
        if (std::optional<RunningApplication> app = named(w)) {
            return app;
        }
    }
    // The managed windows made by the same client.
    for (const xcb_window_t candidate : clientWindows()) {
        if ((candidate & clientMask) == (window & clientMask)) {
            if (std::optional<RunningApplication> app = named(candidate)) {
                return app;
            }
        }
    }
    return byProgram;
}

std::optional<WindowProgram> X11Workspace::programOfWindow(quint32 window) {
    if (!x_.isValid() || window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    QMutexLocker lock(&x_.lock());
    WindowProgram program;
    // WM_CLASS holds two NUL-terminated strings, the instance and then the class: term, NUL, Term,
    // NUL splits into term, Term and an empty rest. The size checks allow for a property with
    // fewer parts.
    if (const std::optional<QByteArray> wmClass = x_.property(window, XCB_ATOM_WM_CLASS)) {
        const QList<QByteArray> parts = wmClass->split('\0');
        program.windowInstance = parts.size() > 0 ? QString::fromUtf8(parts.at(0)) : QString();
        program.windowClass = parts.size() > 1 ? QString::fromUtf8(parts.at(1)) : QString();
    }
    // The server's answer goes first, as _NET_WM_PID is a number the client writes itself and may
    // leave out.
    program.pid = clientProcessIdLocked(window);
    if (program.pid == 0) {
        program.pid = x_.cardinalProperty(window, "_NET_WM_PID").value_or(0);
    }
    program.processName = processName(program.pid);
    program.arguments = processArguments(program.pid);
    // A pid alone is not enough: with neither a class nor a readable process name, the result is
    // none.
    if (program.windowInstance.isEmpty() && program.windowClass.isEmpty() && program.processName.isEmpty()) {
        return std::nullopt;
    }
    return program;
}

qint64 X11Workspace::clientProcessIdLocked(xcb_window_t window) {
    // A request of an extension the server lacks would close the connection.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x_.raw(), &xcb_res_id);
    // The extension data belongs to the connection and is not freed, unlike the reply below.
    if (!extension || !extension->present) {
        return 0;
    }
    // Any id of a client identifies it, so the window stands for the client that made it, and the
    // mask limits the answer to the process id.
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t* reply =
        xcb_res_query_client_ids_reply(x_.raw(), xcb_res_query_client_ids(x_.raw(), 1, &spec), nullptr);
    if (!reply) {
        return 0;
    }
    qint64 pid = 0;
    for (xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(reply); it.rem;
         xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(it.data) >= 1) {
            pid = *xcb_res_client_id_value_value(it.data);
            break;
        }
    }
    std::free(reply);
    return pid;
}

// An empty list is treated like a missing one. The root's children may include unmapped and
// override-redirect windows, which managedWindowsLocked() filters out when no window manager runs.
QList<xcb_window_t> X11Workspace::clientWindows() {
    QList<xcb_window_t> windows;
    if (const std::optional<QByteArray> list = x_.property(x_.root(), x_.atom("_NET_CLIENT_LIST"))) {
        const auto* ids = reinterpret_cast<const xcb_window_t*>(list->constData());
        // An id takes 4 bytes, so a list of 12 bytes gives three windows.
        for (qsizetype i = 0; i < list->size() / 4; ++i) {
            windows.append(ids[i]);
        }
        if (!windows.isEmpty()) {
            return windows;
        }
    }
    // No window manager: the top-level windows.
    return x_.children(x_.root());
}

// Takes the name from the desktop entry found by class, instance and process name, else from the
// class, else the instance, else the process name. With class Foo, instance foo and no entry, name
// and identifier are both Foo. `hasClass` is not written when the window has neither property, so
// the caller must set it beforehand.
std::optional<RunningApplication> X11Workspace::describe(xcb_window_t window, bool* hasClass) {
    const std::optional<QByteArray> wmClass = x_.property(window, XCB_ATOM_WM_CLASS);
    const std::optional<quint32> pid = x_.cardinalProperty(window, "_NET_WM_PID");
    if (!wmClass && !pid) {
        return std::nullopt;
    }
    QString instance;
    QString windowClass;
    if (wmClass) {
        const QList<QByteArray> parts = wmClass->split('\0');
        instance = parts.size() > 0 ? QString::fromUtf8(parts.at(0)) : QString();
        windowClass = parts.size() > 1 ? QString::fromUtf8(parts.at(1)) : QString();
    }
    *hasClass = !instance.isEmpty() || !windowClass.isEmpty();
    RunningApplication app;
    app.pid = pid.value_or(0);
    app.windowClass = windowClass;
    const QString program = processName(app.pid);
    if (const auto entry = DesktopEntryIndex::shared().find(windowClass, instance, program)) {
        app.name = entry->name;
        app.identifier = entry->id;
    } else if (!windowClass.isEmpty() || !instance.isEmpty()) {
        app.name = windowClass.isEmpty() ? instance : windowClass;
        app.identifier = app.name;
    } else {
        app.name = program;
        app.identifier = program;
    }
    // Reached, for example, when the window has a pid but no class and the process has already
    // ended.
    if (app.name.isEmpty()) {
        return std::nullopt;
    }
    return app;
}

// XCB_CURRENT_TIME is 0, which activateWindow() takes as an unknown time. An application without a
// window gives false.
bool X11Workspace::activate(const RunningApplication& application) {
    return activateWindow(application.window, XCB_CURRENT_TIME);
}

// True means that the connection still works after the request went out. A window manager that
// ignores it, or a window that is gone, does not show in the result.
bool X11Workspace::activateWindow(quint32 window, quint32 userTime) {
    if (!x_.isValid() || window == XCB_WINDOW_NONE) {
        return false;
    }
    const bool managed = hasWindowManager();
    QMutexLocker lock(&x_.lock());
    if (managed) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = x_.atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2;  // source: a pager, which window managers obey
        event.data.data32[1] = userTime;
        event.data.data32[2] = XCB_WINDOW_NONE;
        // Goes to the root with the substructure masks, as the EWMH asks, because the window
        // manager listens there; the message only names the window to activate.
        xcb_send_event(x_.raw(), 0, x_.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // `userTime` plays no part on this path. XCB_INPUT_FOCUS_PARENT lets the focus fall back
        // to the closest viewable ancestor if the window is unmapped later.
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(x_.raw(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(x_.raw(), XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(x_.raw());
    return !xcb_connection_has_error(x_.raw());
}

QList<xcb_window_t> X11Workspace::managedWindowsLocked(bool managed) {
    QList<xcb_window_t> windows = clientWindows();
    if (managed) {
        return windows;
    }
    // Without a window manager only the mapped top-level windows count.
    QList<xcb_get_window_attributes_cookie_t> cookies;
    // The requests go out before the first reply is awaited, which costs about one round trip in
    // all instead of one per window. cookies[i] belongs to windows[i], so both loops must keep the
    // same order.
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        cookies.append(xcb_get_window_attributes(x_.raw(), window));
    }
    QList<xcb_window_t> shown;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(x_.raw(), cookies[i], nullptr);
        // A null reply means that the window vanished after the list was read, and it is left out.
        // Menus and tooltips usually are override-redirect and drop out here.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect) {
            shown.append(windows[i]);
        }
        std::free(attributes);
    }
    return shown;
}

QList<quint32> X11Workspace::windowsOfProcess(qint64 pid) {
    QList<quint32> windows;
    // A pid of 0 must not get further: it would match the windows whose owner stays 0 because
    // nothing is known of it.
    if (!x_.isValid() || pid <= 0) {
        return windows;
    }
    const bool managed = hasWindowManager();
    QMutexLocker lock(&x_.lock());
    for (const xcb_window_t window : managedWindowsLocked(managed)) {
        // The property is read just when the server gives no pid, so it cannot overrule an owner
        // the server knows.
        qint64 owner = clientProcessIdLocked(window);
        if (owner == 0) {
            owner = x_.cardinalProperty(window, "_NET_WM_PID").value_or(0);
        }
        if (owner == pid) {
            windows.append(window);
        }
    }
    return windows;
}

QList<quint32> X11Workspace::managedWindows() {
    if (!x_.isValid()) {
        return {};
    }
    const bool managed = hasWindowManager();
    QMutexLocker lock(&x_.lock());
    const QList<xcb_window_t> windows = managedWindowsLocked(managed);
    return QList<quint32>(windows.cbegin(), windows.cend());
}

// The property is a list of atoms, so the desktop type counts wherever it stands among the first
// 64 values. A missing property, or one of another type, gives an empty list and so false.
bool X11Workspace::isDesktopWindow(quint32 window) {
    if (!x_.isValid() || window == XCB_WINDOW_NONE) {
        return false;
    }
    QMutexLocker lock(&x_.lock());
    const xcb_atom_t desktop = x_.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    const QList<quint32> types = XcbConnection::values32(
        x_.raw(), xcb_get_property(x_.raw(), 0, window, x_.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 64),
        XCB_ATOM_ATOM);
    return desktop != XCB_ATOM_NONE && types.contains(desktop);
}

// Where DesktopApps is available its verdict is final: a failed launch is logged and gives false,
// with no second try through Qt.
bool X11Workspace::openUrl(const QUrl& url) {
    // GIO knows at once whether any application opens the address; xdg-open,
    // which Qt starts, only fails later in a process of its own.
    if (DesktopApps::isAvailable()) {
        QString error;
        if (DesktopApps::launchDefault(url.toEncoded(), &error)) {
            return true;
        }
        qCWarning(lcWorkspace).noquote() << "⚠️ 无法打开地址:" << url.toString() << error;
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool X11Workspace::revealFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}
