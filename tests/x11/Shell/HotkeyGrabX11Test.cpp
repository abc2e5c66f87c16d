// Key grabs on a real X server: a combination another client holds is
// refused with a warning and reported as a failure.
#include "Platform/Hotkeys/X11HotkeyBackend.h"
#include "support/OtherKeyClient.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

QList<QString>* warnings = nullptr;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (warnings && type == QtWarningMsg) {
        warnings->append(message);
    }
}

TEST(HotkeyGrabX11, AKeyHeldByAnotherClientIsAWarningNotASuccess) {
    ASSERT_TRUE(X11HotkeyBackend::isAvailable());
    // Another client takes Super+Shift+V first.
    pelutest::OtherKeyClient other;
    ASSERT_TRUE(other.connected());
    ASSERT_EQ(other.grab(XK_v, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4), 0);

    QList<QString> seen;
    warnings = &seen;
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    {
        X11HotkeyBackend backend;
        EXPECT_FALSE(backend.grab(KeyCombination(Qt::Key_V, Qt::MetaModifier | Qt::ShiftModifier)));
        // A free combination works.
        EXPECT_TRUE(backend.grab(KeyCombination(Qt::Key_P, Qt::MetaModifier | Qt::AltModifier)));
    }
    qInstallMessageHandler(previous);
    warnings = nullptr;
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().contains(QStringLiteral("全局快捷键注册失败")));

}

}  // namespace
