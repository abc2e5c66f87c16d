// Entry of the unit and widget tests: Qt's offscreen platform and private
// user folders for this process.
#include "support/TestEnvironment.h"

#include "Platform/Media/MediaModule.h"
#include "Platform/Media/MediaProvider.h"
#include "Platform/WebEngine/WebEngineModule.h"
#include "Platform/WebEngine/WebEngineProvider.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    pelutest::isolateUserFolders();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    MediaModule::prepareProcess();  // the media backend the application uses
    QApplication app(argc, argv);
    // The modules are linked in rather than loaded.
    WebEngineProvider webEngine;
    MediaProvider media;
    MediaModule::setProvider(&media);
    WebEngineModule::setProvider(&webEngine);
    const int result = RUN_ALL_TESTS();
    WebEngineModule::setProvider(nullptr);
    MediaModule::setProvider(nullptr);
    return result;
}
