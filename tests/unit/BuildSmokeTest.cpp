/*
 * Checks that a QApplication exists and uses Qt's offscreen platform.
 */
#include <QApplication>
#include <gtest/gtest.h>

TEST(BuildSmoke, RunsOnTheOffscreenPlatform) {
    ASSERT_NE(qApp, nullptr);
    EXPECT_EQ(QApplication::platformName(), QStringLiteral("offscreen"));
}
