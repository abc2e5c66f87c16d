/*
 * Checks that Qt runs on xcb with DISPLAY set.
 */
#include <QApplication>
#include <gtest/gtest.h>

TEST(XServerSmoke, RunsOnThePrivateXServer) {
    // The name is empty until a QApplication exists.
    EXPECT_EQ(QApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_FALSE(qgetenv("DISPLAY").isEmpty());
}
