/*
 * Tells when a window manager is ready for a test, by a different sign for each case. The general
 * check reads the root window and the keyboard focus over Qt's own connection. Openbox is started
 * with a command that makes a marker file, and twm is watched through a probe window on a separate
 * connection. The two start functions leave the program running in the caller's BackgroundProgram,
 * also when they return false after it was started.
 */
#include "support/WindowManagerCheck.h"

#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace pelutest {

bool windowManagerHasStarted() {
    // The interface is null when Qt runs on a platform other than X11, and the answer is then
    // false.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) {
        return false;
    }
    const QByteArray name = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    free(atom);
    xcb_window_t support = XCB_NONE;
    // The length is in bytes, so 4 is exactly one window id. A property that is not set has length
    // 0 and leaves support at XCB_NONE.
    if (property && xcb_get_property_value_length(property) == 4) {
        support = *static_cast<xcb_window_t*>(xcb_get_property_value(property));
    }
    free(property);
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool started = support != XCB_NONE && focus && focus->focus == support;
    free(focus);
    return started;
}

bool startOpenbox(BackgroundProgram& windowManager, const QStringList& arguments,
                  std::chrono::milliseconds timeout) {
    // Holds the marker and is removed on return, so it has to live until the wait below is over.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        return false;
    }
    // Openbox splits the command as a shell would, without running one.
    const QString marker = scratch.filePath(QStringLiteral("started"));
    QString quoted = marker;
    // The path stands between single quotes, so a quote in it must close them, add an escaped
    // quote and open them again: a'b becomes 'a'\''b' in the command.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    const QStringList startup{QStringLiteral("--startup"),
                              QStringLiteral("touch '%1'").arg(quoted)};
    return windowManager.start(QStringLiteral("openbox"), arguments + startup) &&
           waitUntil([&] { return QFileInfo::exists(marker); }, timeout);
}

bool startTwm(BackgroundProgram& windowManager) {
    // twm reads its configuration as it starts.
    QTemporaryDir scratch;
    QFile file(scratch.filePath(QStringLiteral("twmrc")));
    if (!scratch.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write("RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n"
                   // The fonts of its own configuration may be missing; the server always has this one.
                   "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
                   "IconManagerFont \"fixed\"\n") < 0) {
        return false;
    }
    // Closing writes out what QFile still buffers, so that twm finds the whole configuration.
    file.close();
    if (!windowManager.start(QStringLiteral("twm"), {QStringLiteral("-f"), file.fileName()})) {
        return false;
    }
    // twm publishes nothing: it manages windows once it reparents a probe of ours.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 20, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    // The probe is made as a child of the root window, so another parent means that twm has put it
    // in a frame.
    const auto framed = [&] {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
        const bool inFrame = tree && tree->parent != screen->root;
        free(tree);
        return inFrame;
    };
    const auto viewable = [&] {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, probe), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        return shown;
    };
    bool managed = false;
    for (int attempt = 0; attempt < 6 && !managed; ++attempt) {
        xcb_map_window(c, probe);
        xcb_flush(c);
        managed = waitUntil(framed, std::chrono::seconds(10));
        if (!managed) {
            // Mapping a window that is already mapped does nothing, so it is unmapped first to
            // make the next attempt a new request. Six attempts of 10 seconds give twm about a
            // minute.
            xcb_unmap_window(c, probe);
        }
    }
    // Done with the probe once twm has shown it in its frame and taken that
    // frame away again: nothing of its start is left to happen under a test.
    if (managed) {
        // The frame's id must be read while the probe exists, since it is found only as the
        // probe's parent.
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
        const xcb_window_t frame = tree ? tree->parent : XCB_WINDOW_NONE;
        free(tree);
        // Being reparented comes before being shown: a window is viewable only once it and all its
        // ancestors are mapped.
        managed = waitUntil(viewable, std::chrono::seconds(10));
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        // Asking for the attributes of a destroyed window gives an error and no reply, so a null
        // reply here means that the frame is gone.
        managed = managed && waitUntil([&] {
                      xcb_get_window_attributes_reply_t* attributes =
                          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, frame), nullptr);
                      const bool gone = attributes == nullptr;
                      free(attributes);
                      return gone;
                  });
    }
    // This also removes a probe that was never framed, as the server destroys a client's windows
    // when its connection closes.
    xcb_disconnect(c);
    return managed;
}

}  // namespace pelutest
