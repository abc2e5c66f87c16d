// Entry of the unit and widget tests: Qt's offscreen platform and private
// user folders for this process.
#include "support/TestEnvironment.h"

#include "Platform/Media/MediaModule.h"
#include "Platform/Media/MediaProvider.h"
#include "Platform/Network/NetworkModule.h"
#include "Platform/Network/NetworkProvider.h"
#include "Platform/Sound/SoundModule.h"
#include "Platform/Sound/SoundProvider.h"
#include "Platform/WebEngine/WebEngineModule.h"
#include "Platform/WebEngine/WebEngineProvider.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

namespace shelltest {
int runCardsAcross(int argc, char** argv);
}

int main(int argc, char** argv) {
    // A test that needs a differently set up process runs this binary again
    // as a helper, named in the environment.
    if (qgetenv("PELU_SHELL_HELPER") == "cards-across") {
        qunsetenv("PELU_SHELL_HELPER");
        return shelltest::runCardsAcross(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    pelutest::isolateUserFolders();
    // The interface speaks English whatever the machine's language; numbers,
    // dates and sorting still follow its locale (scripts/test.sh runs these
    // tests once more under a German one, with its decimal comma).
    setenv("LANGUAGE", "en", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    MediaModule::prepareProcess();  // the media backend the application uses
    QApplication app(argc, argv);
    // The modules are linked in rather than loaded.
    WebEngineProvider webEngine;
    MediaProvider media;
    SoundProvider sound;
    NetworkProvider network;
    MediaModule::setProvider(&media);
    SoundModule::setProvider(&sound);
    WebEngineModule::setProvider(&webEngine);
    NetworkModule::setProvider(&network);
    const int result = RUN_ALL_TESTS();
    NetworkModule::setProvider(nullptr);
    WebEngineModule::setProvider(nullptr);
    MediaModule::setProvider(nullptr);
    SoundModule::setProvider(nullptr);
    return result;
}
