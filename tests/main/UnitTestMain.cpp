// Entry of the unit and widget tests: Qt's offscreen platform and private
// user folders for this process, away from the desktop it runs on: no display
// and no session bus. Nothing it started outlives it.
#include "LinkedModules.h"
#include "support/ChildProcesses.h"
#include "support/SessionBus.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

namespace shelltest {
int runCardsAcross(int argc, char** argv);
int runWindowSizes(int argc, char** argv);
}

int main(int argc, char** argv) {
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
    ::testing::InitGoogleTest(&argc, argv);
    pelutest::adoptOrphans();
    pelutest::isolateUserFolders();
    // The interface speaks English whatever the machine's language; numbers,
    // dates and sorting still follow its locale (scripts/test.sh runs these
    // tests once more under a German one, with its decimal comma).
    setenv("LANGUAGE", "en", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
    return result;
}
