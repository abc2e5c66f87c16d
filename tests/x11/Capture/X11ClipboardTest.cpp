#include "Platform/Clipboard/Clipboard.h"
#include "Platform/KeyEvents/KeyEventPoster.h"
#include "Platform/Workspace/Workspace.h"
#include "support/TestEnvironment.h"
#include "x11/Capture/X11CaptureSupport.h"

#include <QtConcurrent>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(pelutest::waitUntil([&] { return read.isFinished(); }, 20s));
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

TEST(CaptureX11Platform, XTestIsAvailableOnTheServer) {
    EXPECT_TRUE(KeyEventPoster::shared().isAvailable());
}
