#pragma once

#include <gtest/gtest.h>

#include <QString>

namespace pelutest {

// Who holds what on the test's display, a line each: the owner of PRIMARY,
// CLIPBOARD and CLIPBOARD_MANAGER, the active window, the window with the
// input focus, and the managed windows. A window is told by its id, its name,
// its class and the process that made it.
QString describeDisplay();

// Saves a picture of the whole screen as a PNG; true when it was written.
bool saveScreenshot(const QString& path);

// While it lives, each failure of the running test (the first few) saves a
// picture of the screen at that moment and prints, under the failure, where
// it is, who held the selections and the focus then, and the processes the
// test process had started. The pictures go to
// $PELU_TEST_SNAPSHOTS, or to failure-snapshots/ in the working folder (the
// build folder under ctest); a test that passes writes none.
class FailureSnapshots : public ::testing::EmptyTestEventListener {
public:
    FailureSnapshots();
    ~FailureSnapshots() override;
    FailureSnapshots(const FailureSnapshots&) = delete;
    FailureSnapshots& operator=(const FailureSnapshots&) = delete;

    void OnTestPartResult(const ::testing::TestPartResult& result) override;

private:
    QString testName_ = QStringLiteral("test");
    int taken_ = 0;
};

}  // namespace pelutest
