#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Clipboard/X11Clipboard.h"
#include "Platform/KeyEvents/KeyEventPoster.h"
#include "Platform/Workspace/Workspace.h"
#include "Platform/Workspace/XcbConnection.h"
#include "support/TestEnvironment.h"
#include "x11/Capture/X11CaptureSupport.h"

#include <QtConcurrent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace std::chrono_literals;

TEST(CaptureX11Clipboard, CountsOwnerChangesAndReadsAnotherClientsContent) {
    Clipboard& clipboard = Clipboard::general();
    const qint64 before = clipboard.changeCount();
    ASSERT_TRUE(capturetest::copyWithXclip("hello from xclip"));
    // Earlier owners may still be leaving; wait for xclip's offer.
    ASSERT_TRUE(pelutest::waitUntil([&] {
        return clipboard.changeCount() != before && clipboard.types().contains(QStringLiteral("UTF8_STRING"));
    }));
    EXPECT_NE(clipboard.ownerWindow(), 0u);
    EXPECT_EQ(clipboard.data(QStringLiteral("UTF8_STRING")).value_or(QByteArray()), "hello from xclip");
}

TEST(CaptureX11Clipboard, ReadsLargeContentOffTheMainThreadInIncrements) {
    Clipboard& clipboard = Clipboard::general();
    QByteArray big(12 * 1024 * 1024, 'x');
    big[0] = 'a';
    big[big.size() - 1] = 'z';
    const qint64 before = clipboard.changeCount();
    ASSERT_TRUE(capturetest::copyWithXclip(big));
    ASSERT_TRUE(pelutest::waitUntil([&] { return clipboard.changeCount() != before; }));
    QFuture<std::optional<QByteArray>> read =
        QtConcurrent::run([&] { return clipboard.data(QStringLiteral("UTF8_STRING")); });
    ASSERT_TRUE(pelutest::waitUntil([&] { return read.isFinished(); }, 60s));
    const std::optional<QByteArray> got = read.result();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->size(), big.size());
    EXPECT_EQ(*got, big);
}

TEST(CaptureX11Clipboard, OwnWriteIsServedToOtherClientsAndCounted) {
    Clipboard& clipboard = Clipboard::general();
    const qint64 before = clipboard.changeCount();
    ASSERT_TRUE(clipboard.write({{QStringLiteral("text/plain"), "ours"},
                                 {QStringLiteral("com.bramblewick.pelu/skip-log"), "pelu"}}));
    ASSERT_TRUE(pelutest::waitUntil([&] { return clipboard.changeCount() != before; }));
    EXPECT_TRUE(clipboard.types().contains(QStringLiteral("com.bramblewick.pelu/skip-log")));
    EXPECT_EQ(capturetest::readWithXclip(QStringLiteral("UTF8_STRING")), "ours");
    EXPECT_EQ(capturetest::readWithXclip(QStringLiteral("com.bramblewick.pelu/skip-log")), "pelu");
}

// An owner that answers after the reader gave up must not leave its answer to
// be taken for the next request: the copy after it is read correctly.
TEST(CaptureX11Clipboard, ALateAnswerIsDroppedAndTheNextCopyIsReadCorrectly) {
    Clipboard& clipboard = Clipboard::general();
    capturetest::HelperClient slow;
    const qint64 before = clipboard.changeCount();
    ASSERT_TRUE(slow.startSlowOwner("slow text", 4000));
    ASSERT_TRUE(pelutest::waitUntil([&] { return clipboard.changeCount() != before; }));
    // The reader waits 3 s for an answer, then gives up (on a machine slow
    // enough to wake it only after the answer came, it takes that answer).
    clipboard.types();
    ASSERT_TRUE(slow.waitForLine("answered", 60s));

    const qint64 slowCount = clipboard.changeCount();
    ASSERT_TRUE(capturetest::copyWithXclip("the next copy"));
    ASSERT_TRUE(pelutest::waitUntil([&] { return clipboard.changeCount() != slowCount; }));
    EXPECT_TRUE(clipboard.types().contains(QStringLiteral("UTF8_STRING")));
    EXPECT_EQ(clipboard.data(QStringLiteral("UTF8_STRING")).value_or(QByteArray()), "the next copy");
    EXPECT_EQ(clipboard.data(QStringLiteral("UTF8_STRING")).value_or(QByteArray()), "the next copy");
}

// A read that waits on a slow owner ends as soon as another client takes the
// clipboard, telling it was cut short, and the new owner's content is read
// at once. Here the reader
// would wait minutes for the answer, and the slow owner answers after a
// minute, longer than any stall: a read that went on waiting after the
// change takes that late answer.
TEST(CaptureX11Clipboard, ANewOwnerEndsTheWaitForTheSlowOneAtOnce) {
    X11Clipboard clipboard(std::chrono::minutes(5));
    ASSERT_TRUE(clipboard.isValid());
    capturetest::HelperClient slow;
    const qint64 before = clipboard.changeCount();
    ASSERT_TRUE(slow.startSlowOwner("slow text", 60000));
    ASSERT_TRUE(pelutest::waitUntil([&] { return clipboard.changeCount() != before; }));
    const qint64 slowCount = clipboard.changeCount();

    QFuture<QStringList> read = QtConcurrent::run([&] { return clipboard.types(); });
    ASSERT_TRUE(slow.waitForLine("asked", 60s));
    ASSERT_TRUE(capturetest::copyWithXclip("taken over"));
    read.waitForFinished();
    EXPECT_TRUE(read.result().isEmpty()) << "the read waited for the slow owner's answer";
    EXPECT_TRUE(clipboard.takeReadCutShort());
    ASSERT_TRUE(pelutest::waitUntil([&] { return clipboard.changeCount() != slowCount; }));
    EXPECT_EQ(clipboard.data(QStringLiteral("UTF8_STRING")).value_or(QByteArray()), "taken over");
}

// One answer above the limit is refused unread, whatever way the owner sends it.
// The reader waits as long as xclip takes to answer on a busy machine: the
// refusal is the point here, not the time an owner is given.
TEST(CaptureX11Clipboard, AnAnswerAboveTheLimitIsRefusedAndReported) {
    X11Clipboard clipboard(std::chrono::seconds(60));
    ASSERT_TRUE(clipboard.isValid());
    QByteArray huge(Clipboard::maximumAnswerSize + 1, 'h');
    const qint64 before = clipboard.changeCount();
    ASSERT_TRUE(capturetest::copyWithXclip(huge));
    huge.clear();
    ASSERT_TRUE(pelutest::waitUntil([&] { return clipboard.changeCount() != before; }));
    QFuture<std::optional<QByteArray>> read =
        QtConcurrent::run([&] { return clipboard.data(QStringLiteral("UTF8_STRING")); });
    read.waitForFinished();
    EXPECT_FALSE(read.result().has_value());
    EXPECT_EQ(clipboard.takeRefusedAnswerSize(), Clipboard::maximumAnswerSize + 1);
    EXPECT_EQ(clipboard.takeRefusedAnswerSize(), 0);
}

TEST(CaptureX11Platform, XTestIsAvailableOnTheServer) {
    EXPECT_TRUE(KeyEventPoster::shared().isAvailable());
}

// A window has closed once it is gone, or once its program took it off the
// screen; a minimised one (WM_STATE Iconic, ICCCM) and one whose frame the
// window manager hid (another desktop) are still open.
TEST(CaptureX11Clipboard, AWindowHasClosedWhenGoneOrTakenOffTheScreenButNotWhenMinimised) {
    Clipboard& clipboard = Clipboard::general();
    XcbConnection x;
    xcb_connection_t* c = x.raw();
    const xcb_atom_t wmState = x.atom("WM_STATE");
    const auto newWindow = [&](xcb_window_t parent) {
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 20, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    };
    const auto setState = [&](xcb_window_t window, quint32 state) {
        const quint32 value[] = {state, XCB_WINDOW_NONE};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, value);
    };
    constexpr quint32 normalState = 1;
    constexpr quint32 iconicState = 3;
    struct Case {
        const char* name;
        std::function<xcb_window_t()> make;
        bool closed;
    };
    const Case cases[] = {
        {"shown", [&] { const xcb_window_t w = newWindow(x.root()); xcb_map_window(c, w); return w; }, false},
        {"minimised",
         [&] {
             const xcb_window_t w = newWindow(x.root());
             xcb_map_window(c, w);
             setState(w, iconicState);
             xcb_unmap_window(c, w);
             return w;
         },
         false},
        {"its frame hidden",
         [&] {
             const xcb_window_t frame = newWindow(x.root());
             const xcb_window_t w = newWindow(frame);
             xcb_map_window(c, w);
             return w;
         },
         false},
        {"taken off the screen by its program",
         [&] {
             const xcb_window_t w = newWindow(x.root());
             xcb_map_window(c, w);
             setState(w, normalState);
             xcb_unmap_window(c, w);
             return w;
         },
         true},
        {"destroyed",
         [&] {
             const xcb_window_t w = newWindow(x.root());
             xcb_map_window(c, w);
             xcb_destroy_window(c, w);
             return w;
         },
         true},
    };
    for (const Case& test : cases) {
        const xcb_window_t window = test.make();
        // A round trip: the server has done all of the above before the clipboard asks.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        EXPECT_EQ(clipboard.windowClosed(window), test.closed) << test.name;
    }
}
