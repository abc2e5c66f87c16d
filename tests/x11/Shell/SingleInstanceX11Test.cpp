// One Pelu per user and X display: a Pelu on another display neither stops a
// new launch nor is asked to show its panel; a second launch on the same
// display hands over to the first and ends.
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "x11/Shell/PeluProcess.h"

#include <gtest/gtest.h>

using shelltest::PeluProcess;

namespace {

constexpr char kStarted[] = "Installed local click monitor";
constexpr char kReopened[] = "用户重新打开应用";

TEST(SingleInstanceX11, OnePeluPerDisplay) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    pelutest::XvfbServer otherServer;
    ASSERT_TRUE(otherServer.start());

    PeluProcess elsewhere;
    ASSERT_TRUE(elsewhere.start(otherServer.display()));
    ASSERT_TRUE(elsewhere.waitForLog(kStarted)) << elsewhere.log().constData();

    // The same user on this display gets a Pelu of its own.
    PeluProcess here;
    ASSERT_TRUE(here.start());
    ASSERT_TRUE(here.waitForLog(kStarted)) << here.log().constData();
    EXPECT_TRUE(here.running());

    // A second launch here reopens this display's Pelu only.
    PeluProcess again;
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(again.finished()) << again.log().constData();
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_TRUE(here.waitForLog(kReopened)) << here.log().constData();
    // The other display's Pelu answers a launch there, and only that one.
    PeluProcess againElsewhere;
    ASSERT_TRUE(againElsewhere.start(otherServer.display()));
    ASSERT_TRUE(againElsewhere.finished()) << againElsewhere.log().constData();
    EXPECT_TRUE(elsewhere.waitForLog(kReopened)) << elsewhere.log().constData();
    EXPECT_EQ(elsewhere.count(kReopened), 1);
    EXPECT_EQ(here.count(kReopened), 1);

    here.stop();
    elsewhere.stop();
}

}  // namespace
