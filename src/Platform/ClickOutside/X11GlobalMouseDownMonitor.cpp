/*
 * Turns XInput raw button presses on the root window into mouseDown signals, using Qt's own
 * connection to the X server. install() checks the extension and its version, selects the events
 * and registers a native event filter. Qt then passes incoming events to nativeEventFilter(),
 * which recognises the presses by the opcode that install() stored. remove() undoes the selection
 * and the filter.
 */
#include "Platform/ClickOutside/X11GlobalMouseDownMonitor.h"

#include "Base/Logging.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

PELU_LOGGING_CATEGORY(lcGlobalMouse, "click-outside.x11")

namespace {
xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
}  // namespace

bool X11GlobalMouseDownMonitor::isAvailable() { return qtConnection() != nullptr; }

X11GlobalMouseDownMonitor::X11GlobalMouseDownMonitor(QObject* parent) : GlobalMouseDownMonitor(parent) {
    connection_ = qtConnection();
    if (connection_) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
}

// In a destructor the call resolves to this class's remove(), which returns at once when nothing
// is installed.
X11GlobalMouseDownMonitor::~X11GlobalMouseDownMonitor() { remove(); }

Qt::MouseButton X11GlobalMouseDownMonitor::buttonForNumber(uint32_t number) {
    switch (number) {
    case 1: return Qt::LeftButton;
    case 2: return Qt::MiddleButton;
    case 3: return Qt::RightButton;
    // NoButton makes nativeEventFilter() drop the press, so scrolling emits no signal.
    case 4: case 5: case 6: case 7: return Qt::NoButton;
    case 8: return Qt::BackButton;
    case 9: return Qt::ForwardButton;
    default: return Qt::ExtraButton3;
    }
}

// The request reads the mask words directly behind the header, hence the combined struct; the
// length of 1 counts 32-bit words. An empty mask cancels the selection. The checked form waits for
// the server, so a refusal is known before install() goes on.
bool X11GlobalMouseDownMonitor::select(bool on) {
    struct {
        xcb_input_event_mask_t header;
        uint32_t mask;
    } mask{};
    mask.header.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.header.mask_len = 1;
    mask.mask = on ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS : 0;
    xcb_void_cookie_t cookie = xcb_input_xi_select_events_checked(connection_, root_, 1, &mask.header);
    if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
        free(error);
        return false;
    }
    return true;
}

bool X11GlobalMouseDownMonitor::install() {
    if (installed_) {
        return true;
    }
    if (!connection_) {
        qCWarning(lcGlobalMouse) << "⚠️ 无法安装全局点击监听（没有 X11 连接）";
        return false;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_input_id);
    if (!extension || !extension->present) {
        qCWarning(lcGlobalMouse) << "⚠️ 无法安装全局点击监听（X 服务器没有 XInput 扩展）";
        return false;
    }
    xinputOpcode_ = extension->major_opcode;
    // A client has to announce its XInput 2 version before using its requests. Asking for 2.2 and
    // accepting 2.1 or later turns away a 2.0 server, where raw events do not reach the root
    // window while another client holds a grab.
    auto* version = xcb_input_xi_query_version_reply(connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr);
    const bool usable = version && (version->major_version > 2 ||
                                    (version->major_version == 2 && version->minor_version >= 1));
    free(version);
    if (!usable) {
        qCWarning(lcGlobalMouse) << "⚠️ 无法安装全局点击监听（XInput 版本低于 2.1）";
        return false;
    }
    if (!select(true)) {
        qCWarning(lcGlobalMouse) << "⚠️ 无法安装全局点击监听（选择 XInput 事件失败）";
        return false;
    }
    qGuiApp->installNativeEventFilter(this);
    installed_ = true;
    return true;
}

void X11GlobalMouseDownMonitor::remove() {
    if (!installed_) {
        return;
    }
    if (qGuiApp) {
        qGuiApp->removeNativeEventFilter(this);
    }
    select(false);
    xcb_flush(connection_);
    installed_ = false;
}

bool X11GlobalMouseDownMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!installed_ || eventType != "xcb_generic_event_t") {
        return false;
    }
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before the type is
    // compared.
    if ((event->response_type & ~0x80) != XCB_GE_GENERIC) {
        return false;
    }
    auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
    // The server assigns extension opcodes at run time, and event type numbers have a meaning only
    // within one extension, so both must match.
    if (generic->extension != xinputOpcode_ || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS) {
        return false;
    }
    auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
    const Qt::MouseButton button = buttonForNumber(raw->detail);
    if (button != Qt::NoButton) {
        Q_EMIT mouseDown(button, raw->time);
    }
    return false;  // Qt may want raw events of its own
}
