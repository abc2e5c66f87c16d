#include "Platform/Clipboard/X11Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <xcb/xfixes.h>

#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr std::chrono::milliseconds kTransferIdleTimeout{3000};

// Targets that describe the selection rather than hold content.
bool isMetaTarget(const QString& name) {
    static const QStringList meta = {QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
                                     QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS"),
                                     QStringLiteral("DELETE"), QStringLiteral("INSERT_SELECTION"),
                                     QStringLiteral("INSERT_PROPERTY")};
    return name.isEmpty() || meta.contains(name);
}

xcb_window_t createHelperWindow(XcbConnection& x, uint32_t eventMask) {
    const xcb_window_t window = xcb_generate_id(x.raw());
    const uint32_t values[] = {eventMask};
    xcb_create_window(x.raw(), XCB_COPY_FROM_PARENT, window, x.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
    return window;
}

}  // namespace

X11Clipboard::X11Clipboard() {
    if (!watcher_.isValid() || !reader_.isValid()) {
        return;
    }
    xcb_connection_t* c = watcher_.raw();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) {
        return;
    }
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    xfixesFirstEvent_ = xfixes->first_event;

    const xcb_atom_t clipboard = watcher_.atom("CLIPBOARD");
    watchWindow_ = createHelperWindow(watcher_, 0);
    xcb_xfixes_select_selection_input(c, watchWindow_, clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    if (owner) {
        owner_ = owner->owner;
        std::free(owner);
    }
    xcb_flush(c);

    readWindow_ = createHelperWindow(reader_, XCB_EVENT_MASK_PROPERTY_CHANGE);
    xcb_flush(reader_.raw());

    // Windows that Qt creates carry the id base of Qt's own connection.
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t* qt = x11->connection()) {
            ourIdBase_ = xcb_get_setup(qt)->resource_id_base;
            ourIdMask_ = xcb_get_setup(qt)->resource_id_mask;
        }
    }

    if (::pipe(wakePipe_) != 0) {
        return;
    }
    valid_ = true;
    thread_ = std::thread([this] { watch(); });
}

X11Clipboard::~X11Clipboard() {
    if (thread_.joinable()) {
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write(wakePipe_[1], &byte, 1);
        thread_.join();
    }
    for (int fd : wakePipe_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void X11Clipboard::watch() {
    xcb_connection_t* c = watcher_.raw();
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
                owner_ = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? notify->owner : 0;
                ++changeCount_;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c)) {
            return;
        }
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (fds[1].revents) {
            return;
        }
    }
}

bool X11Clipboard::ownedByUs(quint32 owner) const {
    return owner != 0 && ourIdMask_ != 0 && (owner & ~ourIdMask_) == ourIdBase_;
}

std::optional<ClipboardContent> X11Clipboard::ownContentIfOwner() {
    bool ours = ownedByUs(owner_);
    if (!ours && QThread::currentThread() == qGuiApp->thread()) {
        ours = QGuiApplication::clipboard()->ownsClipboard();
    }
    if (!ours) {
        return std::nullopt;
    }
    QMutexLocker lock(&ownMutex_);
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
    const qsizetype count = targets->size() / qsizetype(sizeof(xcb_atom_t));
    QList<xcb_get_atom_name_cookie_t> cookies;
    for (qsizetype i = 0; i < count; ++i) {
        cookies.append(xcb_get_atom_name(reader_.raw(), atoms[i]));
    }
    for (const xcb_get_atom_name_cookie_t& cookie : cookies) {
        xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(reader_.raw(), cookie, nullptr);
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
        return std::nullopt;
    }
    if (!valid_ || owner_ == 0 || isMetaTarget(type)) {
        return std::nullopt;
    }
    QMutexLocker lock(&reader_.lock());
    return convert(reader_.atom(type.toLatin1()));
}

std::optional<QByteArray> X11Clipboard::convert(xcb_atom_t target) {
    xcb_connection_t* c = reader_.raw();
    const xcb_atom_t property = reader_.atom("PELU_SELECTION");
    const xcb_atom_t incr = reader_.atom("INCR");
    if (target == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    xcb_delete_property(c, readWindow_, property);
    xcb_convert_selection(c, readWindow_, reader_.atom("CLIPBOARD"), target, property, XCB_CURRENT_TIME);
    xcb_generic_event_t* event = reader_.waitForEvent(
        [this](xcb_generic_event_t* e) {
            return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<xcb_selection_notify_event_t*>(e)->requestor == readWindow_;
        },
        std::chrono::steady_clock::now() + kTransferIdleTimeout);
    if (!event) {
        return std::nullopt;
    }
    const xcb_atom_t answered = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
    std::free(event);
    if (answered == XCB_ATOM_NONE) {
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
    // INCR: deleting the property asked for the first chunk; a chunk of
    // length zero ends the transfer.
    QByteArray whole;
    for (;;) {
        xcb_generic_event_t* notify = reader_.waitForEvent(
            [&](xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
                    return false;
                }
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                return p->window == readWindow_ && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
            },
            std::chrono::steady_clock::now() + kTransferIdleTimeout);
        if (!notify) {
            return std::nullopt;
        }
        std::free(notify);
        std::optional<QByteArray> chunk = take(&type);
        xcb_flush(c);
        if (!chunk) {
            return std::nullopt;
        }
        if (type == XCB_ATOM_NONE) {
            continue;  // a notice from before our delete
        }
        if (chunk->isEmpty()) {
            return whole;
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
        own_ = content;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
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
            owner_ = owner->owner;
        }
        std::free(owner);
        return ours;
    }
    return true;
}
