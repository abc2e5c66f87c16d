// Entry of the unit and widget tests: Qt's offscreen platform and private
// user folders for this process, away from the desktop it runs on: no display
// and no session bus. Nothing it started outlives it.
#include "LinkedModules.h"
#include "support/ChildProcesses.h"
#include "support/OwnedFolder.h"
#include "support/SessionBus.h"
#include "support/TestEnvironment.h"
#include "support/TestWatchdog.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace shelltest {
int runCardsAcross(int argc, char** argv);
int runWindowSizes(int argc, char** argv);
}
namespace harnesstest {
int runFolderHolder();
}

int main(int argc, char** argv) {
    // ctest runs a whole suite in one process and passes the exit code by
    // which a run that skipped a test and failed none says so (see
    // cmake/TestBatches.cmake); a test process that a test starts gets none.
    const int skipCode = qEnvironmentVariableIntValue("PELU_TEST_SKIP_CODE");
    qunsetenv("PELU_TEST_SKIP_CODE");
    // The end of a test run: what killed test processes left goes.
    if (argc == 2 && std::strcmp(argv[1], "--sweep-test-folders") == 0) {
        pelutest::sweepLeftoverFolders(QDir::tempPath());
        return 0;
    }
    // A test that needs a differently set up process runs this binary again
    // as a helper, named in the environment.
    if (qgetenv("PELU_SHELL_HELPER") == "cards-across") {
        qunsetenv("PELU_SHELL_HELPER");
        return shelltest::runCardsAcross(argc, argv);
    }
    if (qgetenv("PELU_SHELL_HELPER") == "window-sizes") {
        qunsetenv("PELU_SHELL_HELPER");
        pelutest::isolateUserFolders();
        setenv("LANGUAGE", "en", 1);
        return shelltest::runWindowSizes(argc, argv);
    }
    if (qgetenv("PELU_SHELL_HELPER") == "folder-holder") {
        qunsetenv("PELU_SHELL_HELPER");
        pelutest::adoptOrphans();
        pelutest::isolateUserFolders();
        return harnesstest::runFolderHolder();
    }
    ::testing::InitGoogleTest(&argc, argv);
    // ctest runs a whole suite in one process and bounds each test in it.
    pelutest::TestWatchdog::installFromEnvironment();
    pelutest::adoptOrphans();
    pelutest::isolateUserFolders();
    // The interface speaks English whatever the machine's language; numbers,
    // dates and sorting still follow its locale (scripts/test.sh runs these
    // tests once more under a German one, with its decimal comma).
    setenv("LANGUAGE", "en", 1);
    // A test process started by a test keeps the offscreen screens that
    // test gave it.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen:"))) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Neither these tests nor the programs they start reach the user's
    // display or session services (a notification daemon, the tray's host),
    // nor find the applications the machine has installed.
    pelutest::leaveDesktopSession();
    pelutest::hideInstalledApplications();
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DBUS_SESSION_BUS_ADDRESS", pelutest::SessionBus::absentAddress().constData(), 1);
    MediaModule::prepareProcess();  // the media backend the application uses
    int result = 0;
    {
        QApplication app(argc, argv);
        const LinkedModules modules;
        result = RUN_ALL_TESTS();
    }
    pelutest::endChildren();
    pelutest::removeUserFolders();
    if (skipCode > 0 && result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return skipCode;
    return result;
}
