// Entry of the tests that need a real X server: each process starts its own
// Xvfb and session bus and runs Qt's xcb platform on them. Nothing it started
// outlives it.
#include "support/ChildProcesses.h"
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
    pelutest::adoptOrphans();
    pelutest::isolateUserFolders();
    pelutest::leaveDesktopSession();
    pelutest::XvfbServer xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", xvfb.display().toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The settings stores of the desktops whose programs the tests drive:
    // GTK programs keep theirs in dconf, the Xfce panel in xfconfd.
    pelutest::SessionBus sessionBus;
    sessionBus.offerInstalled(QStringLiteral("ca.desrt.dconf"));
    sessionBus.offerInstalled(QStringLiteral("org.xfce.Xfconf"));
    sessionBus.start();
    setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.address().constData(), 1);
    WebPageMetadataFetcher::prepareProcess();
    ClipRecordDetailHTMLSchemeHandler::registerScheme();
    MediaModule::prepareProcess();  // the media backend the application uses
    int result = 0;
    {
        QApplication app(argc, argv);
        const LinkedModules modules;
        result = RUN_ALL_TESTS();
    }
    sessionBus.stop();
    xvfb.stop();
    pelutest::endChildren();
    pelutest::removeUserFolders();
    return result;
}
