// Pelu with its log (standard error) on a pipe that is held open and never
// read, as when it goes to a program that stopped reading: once the pipe is
// full, every copy is still kept and the global shortcut still toggles the
// panel. The lines the log could not take are dropped and counted, and said
// once it takes lines again.
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/PeluProcess.h"
#include "x11/Shell/StopSession.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using pelutest::waitUntil;
using shelltest::PeluProcess;

namespace {

// The windows of the process `pid` the screen shows.
int shownWindowsOf(qint64 pid) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* pidAtom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr);
    int shown = 0;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    for (int i = 0; tree && pidAtom && i < xcb_query_tree_children_length(tree); ++i) {
        const xcb_window_t window = xcb_query_tree_children(tree)[i];
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        auto* owner = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, pidAtom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool ours = owner && owner->format == 32 && xcb_get_property_value_length(owner) == 4 &&
                          *static_cast<const uint32_t*>(xcb_get_property_value(owner)) == uint32_t(pid);
        if (ours && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) ++shown;
        std::free(attributes);
        std::free(owner);
    }
    std::free(tree);
    std::free(pidAtom);
    xcb_disconnect(c);
    return shown;
}

// The read end of a named pipe, held open.
class HeldReader {
public:
    explicit HeldReader(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~HeldReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }
    // How many bytes wait in the pipe.
    int queued() const {
        int bytes = 0;
        return ::ioctl(fd_, FIONREAD, &bytes) == 0 ? bytes : -1;
    }
    // Whatever waits in the pipe now.
    QByteArray drain() {
        QByteArray all;
        char buffer[65536];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) all.append(buffer, got);
        return all;
    }

private:
    int fd_;
};

}  // namespace

TEST(UnreadLogX11, ALogNoOneReadsHoldsUpNeitherCaptureNorTheShortcut) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(logPath).constData(), 0600), 0);
    HeldReader log(logPath);
    ASSERT_TRUE(log.isOpen());

    PeluProcess pelu;
    pelu.useHome(dir.filePath(QStringLiteral("home")));
    pelu.logInto(logPath);
    ASSERT_TRUE(pelu.start(QString(), {QStringLiteral("--from-login-item")}));
    const QString store = dir.filePath(QStringLiteral("home/data/com.bramblewick.pelu/Data/Pelu.store"));
    const auto text = [](int copy) {
        return QByteArray("copy ") + QByteArray::number(copy) + " of a log no one reads " + QByteArray(200, 'x');
    };
    const auto kept = [&](const QByteArray& copied) {
        return waitUntil([&] { return shelltest::clipsHolding(store, copied) > 0; }, std::chrono::seconds(120));
    };

    // The first copy also waits until Pelu watches the clipboard: copied
    // again until it is kept.
    ASSERT_TRUE(waitUntil(
        [&] {
            return capturetest::copyWithXclip(text(0)) &&
                   waitUntil([&] { return shelltest::clipsHolding(store, text(0)) > 0; }, std::chrono::seconds(2));
        },
        std::chrono::seconds(180)))
        << "the first copy was not kept";

    // Until the pipe is full, and a hundred copies past that (their lines are
    // more than its last pages hold); each kept before the next. The pipe's
    // 64 KB are sixteen pages, each holding whole lines: 52 KB is nearly full.
    constexpr int kFull = 52 * 1024;
    constexpr int kPastFull = 100;
    int copies = 1;
    int pastFull = 0;
    for (; pastFull < kPastFull; ++copies) {
        ASSERT_LT(copies, 5000) << "the log never filled its pipe: " << log.queued() << " bytes";
        ASSERT_TRUE(capturetest::copyWithXclip(text(copies)));
        ASSERT_TRUE(kept(text(copies))) << "copy " << copies << " was not kept, " << log.queued()
                                        << " bytes wait in the log's pipe";
        if (log.queued() >= kFull) ++pastFull;
    }

    // The shortcut shows the panel, and hides it again.
    const int shownBefore = shownWindowsOf(pelu.pid());
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("super+shift+v")));
    EXPECT_TRUE(waitUntil([&] { return shownWindowsOf(pelu.pid()) > shownBefore; }, std::chrono::seconds(60)))
        << "the shortcut did not show the panel";
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("super+shift+v")));
    EXPECT_TRUE(waitUntil([&] { return shownWindowsOf(pelu.pid()) == shownBefore; }, std::chrono::seconds(60)))
        << "the shortcut did not hide the panel";

    // Read again, the log says how many lines it dropped meanwhile.
    QByteArray written = log.drain();
    ASSERT_TRUE(capturetest::copyWithXclip(text(copies)));
    ASSERT_TRUE(kept(text(copies)));
    EXPECT_TRUE(waitUntil([&] { return (written += log.drain()).contains("log lines were dropped"); },
                          std::chrono::seconds(60)))
        << written.right(4096).constData();

    pelu.stop();
    ASSERT_FALSE(pelu.running());
    written += log.drain();
    EXPECT_EQ(pelu.exitCode(), 0) << written.right(4096).constData();
    EXPECT_TRUE(shelltest::goodbyeIsTheLastLine(written)) << written.right(4096).constData();
}
