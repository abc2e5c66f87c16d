// Entry of the unit and widget tests: Qt's offscreen platform and private
// user folders for this process.
#include "support/TestEnvironment.h"
#include "Views/Cards/ClipRecordDetailAVPlayerView.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    pelutest::isolateUserFolders();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ClipRecordDetailAVPlayerView::prepareProcess();  // the media backend the application uses
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
