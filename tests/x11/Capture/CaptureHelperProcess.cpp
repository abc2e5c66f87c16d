// Small X clients for the capture tests, run as this same test program with
// PELU_CAPTURE_HELPER set, before any test starts:
//   "copier": a window that puts the formats of the JSON file named by
//             PELU_CAPTURE_FORMATS ({type: base64}) on the clipboard and serves them;
//   "paste-target": a window with a text field that writes its text to the
//             file named by PELU_CAPTURE_OUT whenever it changes;
//   "slow-owner": a bare xcb client that takes the clipboard with the text
//             PELU_CAPTURE_TEXT and answers every request PELU_CAPTURE_DELAY_MS
//             late, printing "asked" when a request comes and "answered"
//             after each answer. With PELU_CAPTURE_PROCESS_NAME its process
//             takes that name (/proc/PID/comm), and with PELU_CAPTURE_WM_CLASS
//             its window carries that WM_CLASS (as instance and class): a
//             stand-in for a background service that owns the clipboard.
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QSaveFile>

#include <sys/prctl.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

int runCopier(int argc, char** argv) {
    QApplication app(argc, argv);
    QFile file(qEnvironmentVariable("PELU_CAPTURE_FORMATS"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 2;
    }
    const QJsonObject formats = QJsonDocument::fromJson(file.readAll()).object();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Copier"));
    window.resize(200, 100);
    window.show();
    auto* mime = new QMimeData();
    for (auto it = formats.begin(); it != formats.end(); ++it) {
        mime->setData(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
    }
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

int runPasteTarget(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString outPath = qEnvironmentVariable("PELU_CAPTURE_OUT");
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("Paste Target"));
    field.resize(300, 40);
    QObject::connect(&field, &QLineEdit::textChanged, [outPath](const QString& text) {
        QSaveFile out(outPath);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(text.toUtf8());
            out.commit();
        }
    });
    field.show();
    field.activateWindow();
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

int runSlowOwner() {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (const QByteArray processName = qgetenv("PELU_CAPTURE_PROCESS_NAME"); !processName.isEmpty()) {
        prctl(PR_SET_NAME, processName.constData(), 0, 0, 0);
    }
    if (const QByteArray wmClass = qgetenv("PELU_CAPTURE_WM_CLASS"); !wmClass.isEmpty()) {
        const QByteArray both = wmClass + '\0' + wmClass + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(both.size()), both.constData());
    }
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    if (!owns) {
        return 2;
    }
    const QByteArray text = qgetenv("PELU_CAPTURE_TEXT");
    const auto delay = std::chrono::milliseconds(qEnvironmentVariableIntValue("PELU_CAPTURE_DELAY_MS"));
    std::printf("ready\n");
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            return 0;
        }
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            std::printf("asked\n");
            std::fflush(stdout);
            std::this_thread::sleep_for(delay);
            xcb_atom_t property = request->property;
            if (request->target == targets) {
                const xcb_atom_t offered[] = {targets, utf8};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32, 2,
                                    offered);
            } else if (request->target == utf8) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, utf8, 8,
                                    uint32_t(text.size()), text.constData());
            } else {
                property = XCB_ATOM_NONE;
            }
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = property;
            xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
            xcb_flush(c);
            std::printf("answered\n");
            std::fflush(stdout);
        }
        std::free(event);
    }
    return 0;
}

const int helperHook = [] {
    const QByteArray mode = qgetenv("PELU_CAPTURE_HELPER");
    if (mode.isEmpty()) {
        return 0;
    }
    static QByteArray name = "capture-" + mode;
    static char* argv[] = {name.data(), nullptr};
    static int argc = 1;
    qunsetenv("PELU_CAPTURE_HELPER");
    std::exit(mode == "copier"         ? runCopier(argc, argv)
              : mode == "paste-target" ? runPasteTarget(argc, argv)
              : mode == "slow-owner"   ? runSlowOwner()
                                       : 3);
}();

}  // namespace
