/*
 * Watches, reads and takes the CLIPBOARD selection over two xcb connections of its own and Qt's
 * clipboard. The watch thread turns owner events on one connection into a new owner and a higher
 * change count. Reads run through convert() on the other, under its lock: it fetches a time stamp,
 * asks the owner and waits, and the events it inspects meanwhile update the record of who took
 * CLIPBOARD and PRIMARY. The answers about the owner's PRIMARY rest on that record. write() stores
 * a copy first, which reads return while we are the owner.
 */
#include "Platform/Clipboard/X11Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>

namespace {

// How many properties the reader takes requests' answers in, in turn.
constexpr unsigned kRequestProperties = 8;

// Targets that describe the selection rather than hold content.
bool isMetaTarget(const QString& name) {
    static const QStringList meta = {QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
                                     QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS"),
                                     QStringLiteral("DELETE"), QStringLiteral("INSERT_SELECTION"),
                                     QStringLiteral("INSERT_PROPERTY")};
    // An empty name counts as a meta target too: types() leaves it out and data() sends no request
    // for it.
    return name.isEmpty() || meta.contains(name);
}

// Makes a window that is never mapped here. It only gives the server somewhere to send events and,
// for the reader, a place to put selection answers.
xcb_window_t createHelperWindow(XcbConnection& x, uint32_t eventMask) {
    const xcb_window_t window = xcb_generate_id(x.raw());
    const uint32_t values[] = {eventMask};
    xcb_create_window(x.raw(), XCB_COPY_FROM_PARENT, window, x.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
    return window;
}

}  // namespace

// Each early return leaves valid_ false. Reads then find only content we wrote ourselves, and
// write() relies on Qt alone.
X11Clipboard::X11Clipboard(std::chrono::milliseconds answerTimeout) : answerTimeout_(answerTimeout) {
    if (!watcher_.isValid() || !reader_.isValid()) {
        return;
    }
    xcb_connection_t* c = watcher_.raw();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) {
        return;
    }
    // XFixes wants the version agreed before its other requests. The reply's content is not
    // needed, only freed.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    xfixesFirstEvent_ = xfixes->first_event;

    const xcb_atom_t clipboard = watcher_.atom("CLIPBOARD");
    watchWindow_ = createHelperWindow(watcher_, 0);
    xcb_xfixes_select_selection_input(c, watchWindow_, clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // Asked after the events were selected: an owner change between the two requests then arrives
    // as an event instead of being missed. The owner found here is not counted as a change, so the
    // count starts at 0.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    if (owner) {
        owner_ = owner->owner;
        std::free(owner);
    }
    xcb_flush(c);

    // The property events are essential on this window: serverTime() waits for one, and so does
    // each chunk of an INCR transfer.
    readWindow_ = createHelperWindow(reader_, XCB_EVENT_MASK_PROPERTY_CHANGE);
    clientIdMask_ = xcb_get_setup(reader_.raw())->resource_id_mask;
    // The reader hears of owner changes too, in order with the answers it
    // waits for: a new owner ends the wait for the one before at once.
    xcb_connection_t* r = reader_.raw();
    const xcb_query_extension_reply_t* readerXfixes = xcb_get_extension_data(r, &xcb_xfixes_id);
    if (readerXfixes && readerXfixes->present) {
        std::free(xcb_xfixes_query_version_reply(r, xcb_xfixes_query_version(r, 5, 0), nullptr));
        readerXfixesFirstEvent_ = readerXfixes->first_event;
        for (const xcb_atom_t selection : {reader_.atom("CLIPBOARD"), xcb_atom_t(XCB_ATOM_PRIMARY)}) {
            xcb_xfixes_select_selection_input(r, readWindow_, selection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
        // The owner events tell every later owner of PRIMARY; this one is there already.
        if (xcb_get_selection_owner_reply_t* primary =
                xcb_get_selection_owner_reply(r, xcb_get_selection_owner(r, XCB_ATOM_PRIMARY), nullptr)) {
            readerPrimaryOwner_ = primary->owner;
            // With both change counters still at 0, this makes the record read as if CLIPBOARD had
            // been taken just now. readerClipboardOwner_ stays empty, however, so primaryAtTake()
            // gives nothing until an event names an owner.
            primaryOwnerAtClipboardTake_ = primary->owner;
            std::free(primary);
        }
    }
    xcb_flush(r);

    // Windows that Qt creates carry the id base of Qt's own connection.
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t* qt = x11->connection()) {
            ourIdBase_ = xcb_get_setup(qt)->resource_id_base;
            ourIdMask_ = xcb_get_setup(qt)->resource_id_mask;
        }
    }

    if (!watchThread_.isValid()) {
        return;
    }
    // The thread starts last because its callback reads xfixesFirstEvent_, a plain field that must
    // have its final value by then.
    valid_ = true;
    watchThread_.start(c, [this] { readOwnerEvents(); });
}

// The thread has to stop while the fields its callback writes still exist: changeCount_ and owner_
// are declared after watchThread_, so they would be destroyed before it.
X11Clipboard::~X11Clipboard() { watchThread_.stop(); }

void X11Clipboard::readOwnerEvents() {
    // Handles whatever is queued, since one wake-up can stand for several events. Each owner event
    // counts as one change, even when the same window takes the selection again.
    while (xcb_generic_event_t* event = xcb_poll_for_event(watcher_.raw())) {
        // The mask drops the top bit, which marks events sent by another client. The selection
        // needs no check, as this connection subscribed to CLIPBOARD only.
        if ((event->response_type & 0x7f) == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
            // The other two subtypes report a destroyed owner window or a closed client, so nobody
            // owns the selection then. The owner is stored before the count goes up: whoever sees
            // the new count also sees this owner or a later one.
            owner_ = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? notify->owner : 0;
            ++changeCount_;
            notifyChanged();
        }
        std::free(event);
    }
}

// Both id fields stay 0 when Qt does not run on X11, and the mask check then keeps any window from
// passing as ours.
bool X11Clipboard::ownedByUs(quint32 owner) const {
    return owner != 0 && ourIdMask_ != 0 && (owner & ~ourIdMask_) == ourIdBase_;
}

// Compares ids without the bits a client picks itself. With a mask of 0x1fffff, 0x04200007 and
// 0x0420000a both leave 0x04200000 and match, while 0x04400007 leaves 0x04400000 and does not.
bool X11Clipboard::sameClient(quint32 a, quint32 b) const {
    return clientIdMask_ != 0 && (a & ~clientIdMask_) == (b & ~clientIdMask_);
}

bool X11Clipboard::ownerIsClipboardManager() {
    // The watch thread can change owner_ at any moment. One copy makes all the checks below judge
    // the same window.
    const quint32 owner = owner_;
    if (!valid_ || owner == 0 || ownedByUs(owner)) {
        return false;
    }
    QMutexLocker lock(&reader_.lock());
    xcb_connection_t* c = reader_.raw();
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, reader_.atom("CLIPBOARD_MANAGER")), nullptr);
    const quint32 manager = reply ? reply->owner : 0;
    std::free(reply);
    return manager != 0 && !ownedByUs(manager) && sameClient(owner, manager);
}

quint32 X11Clipboard::ownerWindowInFront() {
    const quint32 owner = owner_;
    if (!valid_ || owner == 0 || ownedByUs(owner)) {
        return 0;
    }
    QMutexLocker lock(&reader_.lock());
    const xcb_window_t front = windowInFrontLocked();
    return front != XCB_WINDOW_NONE && sameClient(front, owner) ? front : 0;
}

xcb_window_t X11Clipboard::windowInFrontLocked() {
    // A missing property and one that holds no window both lead on to the input focus.
    if (const std::optional<xcb_window_t> active = reader_.windowProperty(reader_.root(), "_NET_ACTIVE_WINDOW");
        active && *active != XCB_WINDOW_NONE) {
        return *active;
    }
    // No window manager: the focus may sit on a window inside the top-level
    // one, which is the one that closes.
    xcb_connection_t* c = reader_.raw();
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    xcb_window_t window = focus ? focus->focus : XCB_WINDOW_NONE;
    std::free(focus);
    // These focus values name no application window: no focus, focus following the pointer, or the
    // root itself.
    if (window == XCB_WINDOW_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == reader_.root()) {
        return XCB_WINDOW_NONE;
    }
    // Climbs while the parent belongs to the same client, and stops below the root or below
    // another client's window. The result is the outermost window that this client made around the
    // focus.
    for (;;) {
        const xcb_window_t parent = reader_.parentOf(window);
        if (parent == XCB_WINDOW_NONE || parent == reader_.root() || !sameClient(parent, window)) {
            return window;
        }
        window = parent;
    }
}

// Compares ids only, without asking the server, so it needs no lock and also works for a window
// that is already gone.
bool X11Clipboard::ownerMadeWindow(quint32 window) {
    const quint32 owner = owner_;
    return valid_ && owner != 0 && window != 0 && sameClient(owner, window);
}

bool X11Clipboard::windowClosed(quint32 window) {
    if (!valid_ || window == 0) {
        return false;
    }
    QMutexLocker lock(&reader_.lock());
    xcb_connection_t* c = reader_.raw();
    const xcb_atom_t wmState = reader_.atom("WM_STATE");
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(c, window);
    // Both requests go out before either reply is awaited, which costs one round trip instead of
    // two.
    const xcb_get_property_cookie_t stateCookie = xcb_get_property(c, 0, window, wmState, wmState, 0, 1);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c, attributesCookie, nullptr);
    // Collected before the attributes are checked, so that this reply is picked up on the early
    // return as well.
    const QList<quint32> state = XcbConnection::values32(c, stateCookie, wmState);
    if (!attributes) {
        return true;  // destroyed
    }
    const bool unmapped = attributes->map_state == XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    // ICCCM: a minimised window is unmapped with its WM_STATE Iconic.
    constexpr quint32 iconicState = 3;
    // Without a WM_STATE the list is empty and value(0) gives 0, which is not Iconic: an unmapped
    // window of that kind counts as closed.
    return unmapped && state.value(0) != iconicState;
}

std::optional<ClipboardContent> X11Clipboard::ownContentIfOwner() {
    bool ours = ownedByUs(owner_);
    // owner_ can lag behind a write until the owner event or the server's reply is in. Qt knows at
    // once, but QClipboard may be used on the main thread only, so other threads rely on owner_.
    if (!ours && QThread::currentThread() == qGuiApp->thread()) {
        ours = QGuiApplication::clipboard()->ownsClipboard();
    }
    if (!ours) {
        return std::nullopt;
    }
    QMutexLocker lock(&ownMutex_);
    // The copy is made while the lock is held, so a write() at the same time cannot change it
    // halfway.
    return own_;
}

QStringList X11Clipboard::types() {
    if (std::optional<ClipboardContent> own = ownContentIfOwner()) {
        QStringList names;
        for (const ClipboardFormat& format : std::as_const(*own)) {
            names.append(format.type);
        }
        return names;
    }
    if (!valid_ || owner_ == 0) {
        return {};
    }
    QMutexLocker lock(&reader_.lock());
    const std::optional<QByteArray> targets = convert(reader_.atom("TARGETS"));
    if (!targets) {
        return {};
    }
    QStringList names;
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targets->constData());
    // The answer is an array of 4-byte atoms. The division drops an incomplete tail: 14 bytes give
    // 3 atoms.
    const qsizetype count = targets->size() / qsizetype(sizeof(xcb_atom_t));
    QList<xcb_get_atom_name_cookie_t> cookies;
    // All names are requested before the first reply is read, so a long list costs about one round
    // trip rather than one per atom.
    for (qsizetype i = 0; i < count; ++i) {
        cookies.append(xcb_get_atom_name(reader_.raw(), atoms[i]));
    }
    for (const xcb_get_atom_name_cookie_t& cookie : cookies) {
        xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(reader_.raw(), cookie, nullptr);
        // The server answers an invalid atom with an error and no reply. Only that entry is lost.
        if (!reply) {
            continue;
        }
        const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
        if (!isMetaTarget(name) && !names.contains(name)) {
            names.append(name);
        }
    }
    return names;
}

std::optional<QByteArray> X11Clipboard::data(const QString& type) {
    if (std::optional<ClipboardContent> own = ownContentIfOwner()) {
        for (const ClipboardFormat& format : std::as_const(*own)) {
            if (format.type == type) {
                return format.data;
            }
        }
        // As the owner we know all our formats, so a type missing from the copy is not looked up
        // on the server.
        return std::nullopt;
    }
    if (!valid_ || owner_ == 0 || isMetaTarget(type)) {
        return std::nullopt;
    }
    QMutexLocker lock(&reader_.lock());
    // Latin-1 is also how types() decoded the name, so a name from its list leads back to the same
    // atom.
    return convert(reader_.atom(type.toLatin1()));
}

// Only tests the event and records nothing; callers pass it to noteReaderEvent() first. A
// destroyed or closed owner counts as a change too.
bool X11Clipboard::isOwnerChange(xcb_generic_event_t* event, xcb_atom_t selection) const {
    if (readerXfixesFirstEvent_ == 0 ||
        (event->response_type & 0x7f) != readerXfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        return false;
    }
    const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
    return notify->window == readWindow_ && notify->selection == selection;
}

// Keeps the record behind the PRIMARY questions. If PRIMARY has changed 3 times when CLIPBOARD is
// taken, the saved count is 3. A further take of PRIMARY raises primaryChanges_ to 4 while the
// saved count stays 3, which shows that the selection is no longer the one from that moment.
void X11Clipboard::noteReaderEvent(xcb_generic_event_t* event) {
    if (readerXfixesFirstEvent_ == 0 ||
        (event->response_type & 0x7f) != readerXfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        return;
    }
    const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->window != readWindow_) {
        return;
    }
    const xcb_window_t owner =
        notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? notify->owner : xcb_window_t(XCB_WINDOW_NONE);
    if (notify->selection == XCB_ATOM_PRIMARY) {
        // Set anew at each PRIMARY change: true when the clipboard owner's client takes it, false
        // again once another client does or it is given up.
        primaryFollowedClipboard_ = owner != XCB_WINDOW_NONE && readerClipboardOwner_ != XCB_WINDOW_NONE &&
                                    sameClient(owner, readerClipboardOwner_);
        readerPrimaryOwner_ = owner;
        ++primaryChanges_;
    } else {
        readerClipboardOwner_ = owner;
        // A new CLIPBOARD owner starts afresh: the flag is cleared, and PRIMARY's owner and count
        // are saved as they stand now.
        primaryFollowedClipboard_ = false;
        primaryOwnerAtClipboardTake_ = readerPrimaryOwner_;
        primaryChangesAtClipboardTake_ = primaryChanges_;
    }
}

bool X11Clipboard::ownerTookPrimaryToo() {
    const quint32 owner = owner_;
    if (!valid_ || owner == 0 || ownedByUs(owner)) {
        return false;
    }
    QMutexLocker lock(&reader_.lock());
    // The two connections get their events independently. Comparing the owners keeps the flag from
    // being credited to a new owner that the reader has not heard of yet. The record moves only
    // while serverTime() or convert() handles events, so ask after a read.
    return primaryFollowedClipboard_ && readerClipboardOwner_ == owner;
}

std::optional<Clipboard::PrimaryAtTake> X11Clipboard::primaryAtTake() {
    const quint32 owner = owner_;
    if (!valid_ || readerXfixesFirstEvent_ == 0 || owner == 0 || ownedByUs(owner)) {
        return std::nullopt;
    }
    QMutexLocker lock(&reader_.lock());
    // The saved values belong to the owner the reader last heard of. If the watcher already knows
    // a newer one, they say nothing about it.
    if (readerClipboardOwner_ != owner) {
        return std::nullopt;
    }
    return PrimaryAtTake{primaryChangesAtClipboardTake_, primaryOwnerAtClipboardTake_ != XCB_WINDOW_NONE &&
                                                             sameClient(primaryOwnerAtClipboardTake_, owner)};
}

std::optional<QByteArray> X11Clipboard::ownersPrimaryText() {
    const quint32 owner = owner_;
    if (!valid_ || readerXfixesFirstEvent_ == 0 || owner == 0 || ownedByUs(owner)) {
        return std::nullopt;
    }
    QMutexLocker lock(&reader_.lock());
    // True while the reader still sees the same clipboard owner, whose client held PRIMARY at the
    // take, and PRIMARY has not changed hands since.
    const auto unchangedSinceTake = [&] {
        return readerClipboardOwner_ == owner && primaryOwnerAtClipboardTake_ != XCB_WINDOW_NONE &&
               sameClient(primaryOwnerAtClipboardTake_, owner) && primaryChanges_ == primaryChangesAtClipboardTake_;
    };
    if (!unchangedSinceTake()) {
        return std::nullopt;
    }
    std::optional<QByteArray> text = convert(reader_.atom("UTF8_STRING"), XCB_ATOM_PRIMARY);
    // The events read meanwhile may tell of a new owner of either selection.
    if (!text || !unchangedSinceTake()) {
        return std::nullopt;
    }
    return text;
}

xcb_timestamp_t X11Clipboard::serverTime() {
    // Appending nothing to a property of our own window makes the server send
    // a PropertyNotify that carries its current time.
    xcb_connection_t* c = reader_.raw();
    const xcb_atom_t stamp = reader_.atom("PELU_TIMESTAMP");
    xcb_change_property(c, XCB_PROP_MODE_APPEND, readWindow_, stamp, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_generic_event_t* event = reader_.waitForEvent(
        [&](xcb_generic_event_t* e) {
            // Events passed over here are not seen again by convert(), so owner changes must be
            // recorded before the filter rejects them.
            noteReaderEvent(e);
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
                return false;
            }
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            return p->window == readWindow_ && p->atom == stamp;
        },
        std::chrono::steady_clock::now() + answerTimeout_);
    if (!event) {
        // After a timeout the request still goes out, with CurrentTime as its stamp. The answer is
        // then told apart by its property, target and selection.
        return XCB_CURRENT_TIME;
    }
    const xcb_timestamp_t time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
    std::free(event);
    return time;
}

// Call with the reader's lock held. An empty array is a real answer of no bytes; nullopt means
// there is none: refused, timed out, too large, or cut off by a new owner.
std::optional<QByteArray> X11Clipboard::convert(xcb_atom_t target, xcb_atom_t selection) {
    xcb_connection_t* c = reader_.raw();
    if (target == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const xcb_atom_t clipboard = reader_.atom("CLIPBOARD");
    if (selection == XCB_ATOM_NONE) {
        selection = clipboard;
    }
    const xcb_atom_t incr = reader_.atom("INCR");
    // A property per request, taken in turn: what a late owner writes into an
    // earlier request's property never lands in the one we are reading.
    const xcb_atom_t property =
        reader_.atom("PELU_SELECTION_" + QByteArray::number(requestSerial_++ % kRequestProperties));
    const xcb_timestamp_t time = serverTime();
    // The property may still hold an answer from its previous turn. It has to go before the
    // request, or it could be read as the new one.
    xcb_delete_property(c, readWindow_, property);
    xcb_convert_selection(c, readWindow_, selection, target, property, time);
    // Every event that arrives from here on was made after the time stamp
    // above: an owner change among them means the owner asked is no longer
    // the one whose content the caller wants (or is gone), and the wait for
    // its answer ends at once.
    bool ownerChanged = false;
    xcb_generic_event_t* event = reader_.waitForEvent(
        [&](xcb_generic_event_t* e) {
            noteReaderEvent(e);
            // Ends the wait with an event that is no SelectionNotify, so ownerChanged must be
            // checked before the event is read as one.
            if (isOwnerChange(e, selection)) {
                ownerChanged = true;
                return true;
            }
            if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
                return false;
            }
            const auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
            if (n->requestor != readWindow_) {
                return false;
            }
            // Owners echo the request's time; a few answer with CurrentTime,
            // which the property set still tells apart.
            const bool ours = n->selection == selection && n->target == target &&
                              (n->property == property || n->property == XCB_ATOM_NONE) &&
                              (n->time == time || n->time == XCB_CURRENT_TIME);
            if (!ours && n->property != XCB_ATOM_NONE && n->property != property) {
                // A late answer to a request we gave up: drop what it left.
                xcb_delete_property(c, readWindow_, n->property);
            }
            return ours;
        },
        std::chrono::steady_clock::now() + answerTimeout_);
    if (!event) {
        return std::nullopt;
    }
    if (ownerChanged) {
        std::free(event);
        if (selection == clipboard) {
            noteReadCutShort();
        }
        return std::nullopt;
    }
    const xcb_atom_t answered = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
    std::free(event);
    if (answered == XCB_ATOM_NONE) {
        return std::nullopt;
    }

    // The property's type and size, without its value.
    xcb_get_property_reply_t* head =
        xcb_get_property_reply(c, xcb_get_property(c, 0, readWindow_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    if (!head) {
        return std::nullopt;
    }
    const xcb_atom_t headType = head->type;
    const qint64 headSize = head->bytes_after;
    std::free(head);
    if (headType == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    // An INCR property holds just a size announcement, so its own size says nothing about the
    // content; that limit is checked further down. A refused value is deleted, or it would stay on
    // the server.
    if (headType != incr && headSize > maximumAnswerSize) {
        xcb_delete_property(c, readWindow_, property);
        xcb_flush(c);
        noteRefusedAnswer(headSize);
        return std::nullopt;
    }

    // Reads and deletes the property in one request.
    const auto take = [&](xcb_atom_t* type) -> std::optional<QByteArray> {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 1, readWindow_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
            nullptr);
        if (!reply) {
            return std::nullopt;
        }
        *type = reply->type;
        QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                         xcb_get_property_value_length(reply));
        std::free(reply);
        return bytes;
    };

    xcb_atom_t type = XCB_ATOM_NONE;
    std::optional<QByteArray> first = take(&type);
    xcb_flush(c);
    if (!first || type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    if (type != incr) {
        return first;
    }
    // INCR: the value is a lower bound of the size; deleting the property
    // asked for the first chunk; a chunk of length zero ends the transfer.
    if (first->size() >= 4) {
        quint32 lowerBound = 0;
        std::memcpy(&lowerBound, first->constData(), sizeof lowerBound);
        const qint64 announced = lowerBound;
        if (announced > maximumAnswerSize) {
            noteRefusedAnswer(announced);
            return std::nullopt;
        }
    }
    QByteArray whole;
    // The deadline is set anew for each chunk, so a large transfer may take far longer than the
    // timeout as long as no single gap does.
    for (;;) {
        xcb_generic_event_t* notify = reader_.waitForEvent(
            [&](xcb_generic_event_t* e) {
                noteReaderEvent(e);
                if (isOwnerChange(e, selection)) {
                    ownerChanged = true;
                    return true;
                }
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
                    return false;
                }
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                // Our own deletes raise a PropertyNotify as well, with another state. Only a new
                // value means there is a chunk to fetch.
                return p->window == readWindow_ && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
            },
            std::chrono::steady_clock::now() + answerTimeout_);
        if (!notify) {
            return std::nullopt;
        }
        std::free(notify);
        if (ownerChanged) {
            // The owner changed mid-transfer: what came so far is not the
            // current content. The property stays, so the old owner sends
            // no more.
            if (selection == clipboard) {
                noteReadCutShort();
            }
            return std::nullopt;
        }
        // Fetching the chunk also deletes it, which tells the owner to write the next one.
        std::optional<QByteArray> chunk = take(&type);
        xcb_flush(c);
        if (!chunk) {
            return std::nullopt;
        }
        // Must come before the check for an empty chunk: a missing property also reads as no
        // bytes, and would pass for the end of the transfer.
        if (type == XCB_ATOM_NONE) {
            continue;  // a notice from before our delete
        }
        if (chunk->isEmpty()) {
            return whole;
        }
        // Checked before appending, so the collected data never exceeds the limit. With a limit of
        // 100, 90 bytes held and 20 more arriving are refused as 110.
        if (whole.size() + chunk->size() > maximumAnswerSize) {
            noteRefusedAnswer(whole.size() + chunk->size());
            return std::nullopt;
        }
        whole.append(*chunk);
    }
}

bool X11Clipboard::write(const ClipboardContent& content) {
    auto* mime = new QMimeData();
    for (const ClipboardFormat& format : content) {
        mime->setData(format.type, format.data);
    }
    {
        QMutexLocker lock(&ownMutex_);
        // Stored before Qt takes the selection: once owner_ names our window, another thread may
        // read own_ and must not find the previous content.
        own_ = content;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Qt takes ownership of the mime object and serves other clients from it.
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    if (!clipboard->ownsClipboard()) {
        return false;
    }
    if (valid_) {
        QMutexLocker lock(&reader_.lock());
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            reader_.raw(), xcb_get_selection_owner(reader_.raw(), reader_.atom("CLIPBOARD")), nullptr);
        const bool ours = owner && ownedByUs(owner->owner);
        if (owner) {
            // Set here without waiting for the watch thread, so reads on other threads use our
            // copy right away. The change is not counted here; the owner event does that.
            owner_ = owner->owner;
        }
        std::free(owner);
        // Also false when the server gave no reply or another client has taken the selection in
        // the meantime.
        return ours;
    }
    return true;
}
