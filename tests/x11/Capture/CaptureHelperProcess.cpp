// Small X clients for the capture tests, run as this same test program with
// PELU_CAPTURE_HELPER set, before any test starts:
//   "copier": a window that puts the formats of the JSON file named by
//             PELU_CAPTURE_FORMATS ({type: base64}) on the clipboard and serves
//             them; it quits as an application does (handing the clipboard
//             to the clipboard manager) when its input ends or says "quit";
//   "paste-target": a window with a text field that writes its text to the
//             file named by PELU_CAPTURE_OUT whenever it changes;
//   "slow-owner": a bare xcb client that takes the clipboard with the text
//             PELU_CAPTURE_TEXT and answers every request PELU_CAPTURE_DELAY_MS
//             late, printing "asked" when a request comes and "answered"
//             after each answer. With PELU_CAPTURE_PROCESS_NAME its process
//             takes that name (/proc/PID/comm), and with PELU_CAPTURE_WM_CLASS
//             its window carries that WM_CLASS (as instance and class): a
//             stand-in for a background service that owns the clipboard;
//   "clipboard-manager": a bare xcb client that owns CLIPBOARD_MANAGER and,
//             asked to convert it to SAVE_TARGETS by a program that quits,
//             reads every target of the clipboard from that program, takes
//             the clipboard with the same window, answers the request and
//             prints "saved"; then it serves what it read, as the MATE
//             settings daemon does.
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QSaveFile>
#include <QSocketNotifier>

#include <poll.h>
#include <unistd.h>

#include <sys/prctl.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Sets the clipboard once and then lets Qt's event loop serve it, while a notifier on standard
// input waits for the word to stop. "ready" is printed only after the clipboard was set. Exit code
// 2 means that the formats file could not be opened.
int runCopier(int argc, char** argv) {
    QApplication app(argc, argv);
    QFile file(qEnvironmentVariable("PELU_CAPTURE_FORMATS"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 2;
    }
    // Text that is no JSON object gives an empty object, and the clipboard is then set without
    // formats.
    const QJsonObject formats = QJsonDocument::fromJson(file.readAll()).object();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Copier"));
    window.resize(200, 100);
    window.show();
    auto* mime = new QMimeData();
    for (auto it = formats.begin(); it != formats.end(); ++it) {
        mime->setData(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
    }
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char line[64];
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line);
        // A read of 0 is the end of input and a negative one an error; both are caught before the
        // length is used. Other words are read and dropped.
        if (got <= 0 || QByteArray(line, int(got)).startsWith("quit")) {
            // At its end, standard input stays readable, so the notifier would keep firing until
            // the loop stops.
            input.setEnabled(false);
            QApplication::quit();
        }
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

// Each change of the text rewrites the whole output file. QSaveFile puts the new content in place
// on commit, so a test that reads the file while it changes sees the old text or the new one, not
// a part.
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
    // Printed before the event loop runs: the window has been asked for by now, but it need not be
    // on screen or have the focus yet.
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

// A plain X connection for the helpers that play other clients, the root
// window of its screen, and atoms interned on it.
struct PlainClient {
    // Nothing here closes the connection; it lasts until the process ends. Copies of this struct
    // share it.
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;

    // Uses the display named by the environment. xcb_connect returns an object even when it fails,
    // so the error has to be asked for. The screens form a list without an index: for display
    // ":0.1" the number is 1, and the loop steps once to reach the second screen.
    static std::optional<PlainClient> connect() {
        int screenNumber = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c)) {
            return std::nullopt;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber; ++i) {
            xcb_screen_next(&screens);
        }
        return PlainClient{c, screens.data->root};
    }

    // Creates the atom if the server does not know it yet, and waits for the reply, so each call
    // costs a round trip. Gives XCB_ATOM_NONE when there is no reply.
    xcb_atom_t atom(const char* name) const {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
};

// Works on one request at a time and sleeps in the same thread, so delays add up: with a delay of
// 300 ms, two requests that come together are answered after about 300 and 600 ms. It ends when
// another client takes the clipboard or the connection breaks.
int runSlowOwner() {
    const std::optional<PlainClient> client = PlainClient::connect();
    if (!client) {
        return 2;
    }
    xcb_connection_t* c = client->c;
    const auto atom = [&client](const char* name) { return client->atom(name); };
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_window_t window = xcb_generate_id(c);
    // The window is never mapped; it exists to own the selection and to carry the WM_CLASS.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, client->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (const QByteArray processName = qgetenv("PELU_CAPTURE_PROCESS_NAME"); !processName.isEmpty()) {
        // This names the calling thread, which is the main one, and so what /proc/PID/comm shows.
        // The kernel keeps at most 15 bytes.
        prctl(PR_SET_NAME, processName.constData(), 0, 0, 0);
    }
    if (const QByteArray wmClass = qgetenv("PELU_CAPTURE_WM_CLASS"); !wmClass.isEmpty()) {
        // WM_CLASS holds two strings, each ended by a zero byte: "foo" becomes "foo", 0, "foo", 0,
        // which is 8 bytes.
        const QByteArray both = wmClass + '\0' + wmClass + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(both.size()), both.constData());
    }
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    // Taking a selection has no reply of its own, so the owner is asked for afterwards. Waiting
    // for this reply also sends out the requests queued before it.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    if (!owns) {
        return 2;
    }
    const QByteArray text = qgetenv("PELU_CAPTURE_TEXT");
    // A variable that is unset or no number gives 0, an answer without delay.
    const auto delay = std::chrono::milliseconds(qEnvironmentVariableIntValue("PELU_CAPTURE_DELAY_MS"));
    std::printf("ready\n");
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // The high bit marks events that another client sent with SendEvent; without the mask
        // those would match no type.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            return 0;
        }
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            // Flushed before the sleep, so a test that reads this line knows that the request is
            // open and can act before the answer.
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
                // A target other than the two offered is refused, which the notify says by naming
                // no property.
                property = XCB_ATOM_NONE;
            }
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = property;
            // Goes out after the property was written, since the requestor reads the property as
            // soon as it is told. The copied time, selection and target let it match the answer to
            // its request.
            xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
            xcb_flush(c);
            std::printf("answered\n");
            std::fflush(stdout);
        }
        std::free(event);
    }
    return 0;
}

// One target of the clipboard as the manager read it.
struct SavedTarget {
    xcb_atom_t target;
    xcb_atom_t type;
    // Bits per unit (8, 16 or 32); value holds the raw bytes, so the number of units is worked out
    // again when the target is served.
    uint8_t format;
    QByteArray value;
};

// Owns CLIPBOARD_MANAGER and runs one loop over events. On a SAVE_TARGETS request it reads the
// clipboard's targets one by one into saved, takes the clipboard and answers; later requests for
// the clipboard are served from saved. While it waits for one target, unrelated events are put
// aside in later, and the loop handles them before it waits for new ones.
int runClipboardManager() {
    const std::optional<PlainClient> client = PlainClient::connect();
    if (!client) {
        return 2;
    }
    xcb_connection_t* c = client->c;
    const auto atom = [&client](const char* name) { return client->atom(name); };
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const xcb_atom_t manager = atom("CLIPBOARD_MANAGER");
    const xcb_atom_t saveTargets = atom("SAVE_TARGETS");
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t incr = atom("INCR");
    const xcb_atom_t nullAtom = atom("NULL");
    // The property on the manager's own window into which the clipboard's owner writes each
    // answer.
    const xcb_atom_t received = atom("PELU_MANAGER_RECEIVED");
    // Targets that tell of the selection rather than hold content: not saved.
    const std::vector<xcb_atom_t> notSaved = {targets, atom("MULTIPLE"), atom("TIMESTAMP"), saveTargets,
                                              atom("DELETE"), atom("INSERT_SELECTION"), atom("INSERT_PROPERTY")};
    const xcb_window_t window = xcb_generate_id(c);
    // The property events this brings match no branch of the main loop, which just frees them.
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, client->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    const auto takeSelection = [&](xcb_atom_t selection) {
        xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
        const bool owns = owner && owner->owner == window;
        std::free(owner);
        return owns;
    };
    if (!takeSelection(manager)) {
        return 2;
    }

    // Events that came while the manager waited for an answer, in order.
    std::deque<xcb_generic_event_t*> later;
    // Reads one target of the clipboard from its owner; nothing when it is
    // refused, sent in pieces (INCR) or not answered within ten seconds.
    const auto read = [&](xcb_atom_t target) -> std::optional<SavedTarget> {
        // Clears what an earlier answer may have left, so that it cannot be taken for this one.
        xcb_delete_property(c, window, received);
        xcb_convert_selection(c, window, clipboard, target, received, XCB_CURRENT_TIME);
        // Polling for events does not send queued requests, so without the flush the owner would
        // never be asked.
        xcb_flush(c);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        xcb_atom_t answered = XCB_ATOM_NONE;
        for (bool done = false; !done;) {
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                // The deadline is looked at only when no event is queued, so an answer that has
                // already arrived is still taken.
                if (xcb_connection_has_error(c) || std::chrono::steady_clock::now() > deadline) {
                    return std::nullopt;
                }
                // Sleeps until something arrives or 100 ms pass. The result is not needed, as the
                // loop polls for an event again either way.
                pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
                ::poll(&fd, 1, 100);
                continue;
            }
            const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            // The target has to match as well: an answer that comes after its own wait ran out
            // must not pass for the answer to the next target.
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY && notify->requestor == window &&
                notify->target == target) {
                answered = notify->property;
                done = true;
                std::free(event);
            } else {
                // The queue now owns the event; the main loop frees it once it is handled.
                later.push_back(event);
            }
        }
        if (answered == XCB_ATOM_NONE) {
            return std::nullopt;
        }
        // The length counts units of four bytes, so this asks for the whole value at once. The 1
        // deletes the property after it has been read.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, received, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr);
        if (!reply || reply->type == XCB_ATOM_NONE || reply->type == incr) {
            std::free(reply);
            return std::nullopt;
        }
        // QByteArray copies the bytes, which it must, as the reply they lie in is freed next.
        SavedTarget saved{target, reply->type, reply->format,
                          QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                     xcb_get_property_value_length(reply))};
        std::free(reply);
        return saved;
    };
    // Tells the requestor that its request is done and where the value is; XCB_ATOM_NONE as the
    // property means refused. The property has to be written before this is called.
    const auto answer = [&](const xcb_selection_request_event_t* request, xcb_atom_t property) {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = request->requestor;
        notify.selection = request->selection;
        notify.target = request->target;
        notify.property = property;
        xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(c);
    };

    std::vector<SavedTarget> saved;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        xcb_generic_event_t* event = nullptr;
        // Events put aside during a read are older than those still to come, so they go first and
        // the order is kept.
        if (!later.empty()) {
            event = later.front();
            later.pop_front();
        } else if (!(event = xcb_wait_for_event(c))) {
            return 0;
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) {
            const auto* clear = reinterpret_cast<xcb_selection_clear_event_t*>(event);
            // Losing the manager role ends the helper, while losing the clipboard only empties
            // what it saved.
            if (clear->selection == manager) {
                std::free(event);
                return 0;
            }
            saved.clear();  // another program copied: ours is no longer the clipboard's
        } else if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            // A requestor may leave the property out; the name of the target then serves as the
            // property.
            const xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property : request->target;
            if (request->selection == manager && request->target == saveTargets) {
                // What an earlier program left is dropped first, so the targets of two programs
                // never mix.
                saved.clear();
                // Only a list with 32-bit units can be read as atoms; with anything else nothing
                // is saved and the request is refused.
                if (std::optional<SavedTarget> offered = read(targets); offered && offered->format == 32) {
                    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(offered->value.constData());
                    // The size is in bytes: a list of 20 bytes holds 5 atoms of 4 bytes each.
                    for (qsizetype i = 0; i < offered->value.size() / qsizetype(sizeof(xcb_atom_t)); ++i) {
                        if (std::find(notSaved.begin(), notSaved.end(), atoms[i]) != notSaved.end()) {
                            continue;
                        }
                        // A target that could not be read is left out, and the others are still
                        // saved.
                        if (std::optional<SavedTarget> one = read(atoms[i])) {
                            saved.push_back(*one);
                        }
                    }
                }
                // With nothing saved the clipboard is not taken, so its present owner is left in
                // place.
                const bool took = !saved.empty() && takeSelection(clipboard);
                if (took) {
                    // An empty property of type NULL marks success, since this request has an
                    // effect but no value to hand back.
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, nullAtom, 32, 0,
                                        nullptr);
                }
                answer(request, took ? property : xcb_atom_t(XCB_ATOM_NONE));
                if (took) {
                    // Comes after the answer was flushed, so a test that reads it knows that the
                    // clipboard has already changed hands.
                    std::printf("saved\n");
                    std::fflush(stdout);
                }
            } else if (request->selection == clipboard && request->target == targets) {
                // The list names TARGETS itself first and then what was saved; with nothing saved
                // it stands alone.
                std::vector<xcb_atom_t> offered = {targets};
                for (const SavedTarget& one : saved) {
                    offered.push_back(one.target);
                }
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                                    uint32_t(offered.size()), offered.data());
                answer(request, property);
            } else {
                const auto found = std::find_if(saved.begin(), saved.end(),
                                                [&](const SavedTarget& one) { return one.target == request->target; });
                if (request->selection == clipboard && found != saved.end()) {
                    // The server counts units, not bytes: 20 bytes are 5 units in format 32 and 20
                    // units in format 8. std::max keeps a format of 0 from dividing by zero.
                    const uint32_t units = uint32_t(found->value.size() / std::max(1, found->format / 8));
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, found->type,
                                        found->format, units, found->value.constData());
                    answer(request, property);
                } else {
                    // Targets that were not saved are refused, and so are requests to the manager
                    // selection for anything but SAVE_TARGETS.
                    answer(request, XCB_ATOM_NONE);
                }
            }
        }
        // Frees new events and those put aside alike; the branches that return free theirs
        // themselves.
        std::free(event);
    }
}

// The initializer of this constant runs before main. Without a mode it returns 0 and the tests go
// on; with one it runs the helper and leaves through std::exit, so main is never reached. An
// unknown mode exits with 3, apart from the 2 that helpers give when they cannot start.
const int helperHook = [] {
    const QByteArray mode = qgetenv("PELU_CAPTURE_HELPER");
    if (mode.isEmpty()) {
        return 0;
    }
    // Static, so that the argument strings last as long as the process; QApplication goes on using
    // them after its constructor.
    static QByteArray name = "capture-" + mode;
    static char* argv[] = {name.data(), nullptr};
    static int argc = 1;
    // Removed so that a program started from the helper does not inherit it and turn into a helper
    // too.
    qunsetenv("PELU_CAPTURE_HELPER");
    std::exit(mode == "copier"         ? runCopier(argc, argv)
              : mode == "paste-target" ? runPasteTarget(argc, argv)
              : mode == "slow-owner"   ? runSlowOwner()
              : mode == "clipboard-manager" ? runClipboardManager()
                                       : 3);
}();

}  // namespace
