// Entry of the tests that need a real X server: each process starts its own
// Xvfb and runs Qt's xcb platform on it.
#include "support/SessionBus.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "Utils/Enrichment/WebPageMetadataFetcher.h"
#include "Views/Detail/ClipRecordDetailHTMLSchemeHandler.h"
#include "LinkedModules.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    pelutest::isolateUserFolders();
    pelutest::XvfbServer xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", xvfb.display().toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    pelutest::SessionBus sessionBus;
    sessionBus.start();
    WebPageMetadataFetcher::prepareProcess();
    ClipRecordDetailHTMLSchemeHandler::registerScheme();
    MediaModule::prepareProcess();  // the media backend the application uses
    int result = 0;
    {
        QApplication app(argc, argv);
        const LinkedModules modules;
        result = RUN_ALL_TESTS();
    }
    xvfb.stop();
    return result;
}
