/*
 * Follows the settings daemon of an X screen and passes each new theme name to DesktopIconTheme.
 * The constructor subscribes to events, takes the first reading and only then starts the event
 * thread. From there takeEvents() drains the queue, reads again through readLocked() if an event
 * concerned the daemon, and posts a changed name to the object's thread. owner_ and told_ belong
 * to the event thread once it runs, and are used under the connection's lock.
 */
#include "Platform/IconTheme/X11DesktopIconTheme.h"

#include "Base/Logging.h"
#include "Base/QueuedCall.h"
#include "Platform/IconTheme/XSettingsData.h"
#include "Platform/Windows/DisplayServer.h"
#include "Platform/Workspace/XcbConnection.h"
#include "Platform/Workspace/XcbEventThread.h"

#include <QMutexLocker>

#include <xcb/xfixes.h>

#include <cstdlib>

namespace {
PELU_LOGGING_CATEGORY(lcX11IconTheme, "icon-theme")

// A daemon's settings take a few kilobytes; more is not read.
constexpr uint32_t largestSettings = 256 * 1024;

void selectEvents(xcb_connection_t* c, xcb_window_t window, uint32_t events) {
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
}
}  // namespace

X11DesktopIconTheme::X11DesktopIconTheme(QObject* parent) : DesktopIconTheme(parent) {
    auto own = std::make_unique<XcbConnection>(DisplayServer::displayName().toLocal8Bit());
    // Without a connection the empty name must still be told, as that call settles the first name
    // from the other sources. x_ and events_ stay null.
    if (!own->isValid()) {
        setSettingsDaemonTheme(QString());
        return;
    }
    x_ = std::move(own);
    xcb_connection_t* c = x_->raw();
    selection_ = x_->atom("_XSETTINGS_S" + QByteArray::number(XcbConnection::screenNumberOf(c, x_->root())));
    settings_ = x_->atom("_XSETTINGS_SETTINGS");
    manager_ = x_->atom("MANAGER");
    // Asked before the owner is read, so that no change falls between the two.
    selectEvents(c, x_->root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // XFixes wants its version negotiated before its other requests; the reply's content is
        // not used.
        std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(c, x_->root(), selection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // The server assigns extension event numbers at run time, hence the sum. 0 stands for no
        // XFixes; the MANAGER message and the owner's DestroyNotify then still tell of a daemon's
        // start and end.
        selectionNotify_ = uint8_t(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    }
    // No other thread uses the connection yet, so this reading takes no lock.
    told_ = readLocked();
    setSettingsDaemonTheme(told_);
    events_ = std::make_unique<XcbEventThread>();
    events_->start(c, [this] {
        QMutexLocker lock(&x_->lock());
        takeEvents();
    });
}

X11DesktopIconTheme::~X11DesktopIconTheme() {
    // The thread's callback uses x_ and the fields of this object, so it is stopped before they
    // are destroyed. events_ is null when the connection failed.
    if (events_) {
        events_->stop();
    }
}

QString X11DesktopIconTheme::readLocked() {
    xcb_connection_t* c = x_->raw();
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr);
    owner_ = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    if (owner_ == XCB_WINDOW_NONE) {
        return {};
    }
    // Watched before it is read; a window gone meanwhile answers nothing,
    // and its owner's end is told through the selection.
    selectEvents(c, owner_, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // The protocol counts the length in units of four bytes: 262144 / 4 = 65536 units.
    auto* property = xcb_get_property_reply(
        c, xcb_get_property(c, 0, owner_, settings_, XCB_GET_PROPERTY_TYPE_ANY, 0, largestSettings / 4), nullptr);
    if (!property || property->type == XCB_ATOM_NONE) {
        std::free(property);
        return {};
    }
    // Bytes left over mean that the property exceeds the limit. The part that was read is dropped,
    // and the daemon counts as naming no theme.
    if (property->bytes_after > 0) {
        qCWarning(lcX11IconTheme).noquote() << QStringLiteral("⚠️ 设置守护进程的设置过大 (超过 %1 字节)，不读取其图标主题")
                                                .arg(largestSettings);
        std::free(property);
        return {};
    }
    // The bytes are copied, as the value lies inside the reply freed next.
    const QByteArray data(static_cast<const char*>(xcb_get_property_value(property)),
                          xcb_get_property_value_length(property));
    std::free(property);
    return XSettingsData::stringValue(data, "Net/IconThemeName").value_or(QString());
}

void X11DesktopIconTheme::takeEvents() {
    xcb_connection_t* c = x_->raw();
    bool again = false;
    // The queue is emptied before anything is read again, so a burst of events costs one reading.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        // The top bit marks an event another client sent, as the MANAGER message is; it is masked
        // off to compare the bare type.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            again = again || (notify->window == owner_ && notify->atom == settings_);
        } else if (type == XCB_DESTROY_NOTIFY) {
            again = again || reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == owner_;
        } else if (type == XCB_CLIENT_MESSAGE) {
            // A daemon that takes the selection tells the root so.
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            // The message carries a timestamp first and the selection's atom second, so managers
            // of other selections are ignored.
            again = again || (message->type == manager_ && message->format == 32 &&
                              message->data.data32[1] == selection_);
        } else if (selectionNotify_ != 0 && type == selectionNotify_) {
            again = again || reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event)->selection ==
                                 selection_;
        }
        std::free(event);
    }
    if (!again) {
        return;
    }
    const QString name = readLocked();
    xcb_flush(c);
    if (name == told_) {
        return;
    }
    told_ = name;
    // The name is captured by value, and the base class's timer and fields are touched only on the
    // object's own thread.
    QueuedCall::post(this, [this, name] { setSettingsDaemonTheme(name); });
}
