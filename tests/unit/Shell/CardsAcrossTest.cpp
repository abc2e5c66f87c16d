// The number of cards across comes from the screen the panel is on, not the
// primary screen: on a desktop of two screens of different widths the panel
// opens on the screen under the pointer. Runs in a helper run of this program
// whose offscreen platform has two screens side by side.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "Storage/Clips/ModelContainer.h"
#include "support/TestEnvironment.h"
#include "TwoScreens.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using pelutest::waitUntil;

namespace shelltest {

// The helper: puts the pointer on the right screen, shows the panel as a
// launch does and prints where it went and how many cards it lays out across.
int runCardsAcross(int argc, char** argv) {
    QApplication app(argc, argv);
    int result = 1;
    QCursor::setPos(1900, 400);
    {
        PeluApp pelu(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        pelu.appLifecycle()->applicationDidFinishLaunching();
        MainWindowManager& manager = *Services::shared()->mainWindowManager;
        if (waitUntil([&] { return manager.window() && manager.window()->isVisible(); })) {
            const QRect screen = manager.window()->screen()->geometry();
            std::printf("screens=%lld panel-screen-x=%d panel-screen-width=%d across=%d\n",
                        static_cast<long long>(QGuiApplication::screens().size()), screen.x(), screen.width(),
                        MainWindowManager::getHorizontalCardCount());
            std::fflush(stdout);
            result = 0;
        }
        pelu.appLifecycle()->applicationWillTerminate();
    }
    return result;
}

}  // namespace shelltest

namespace {

TEST(CardsAcross, ComeFromTheScreenThePanelIsOn) {
    // 1440 wide on the left (five cards, the primary screen), 1000 on the right (three).
    QTemporaryDir folder;
    const QString platform = shelltest::twoScreensPlatform(folder);
    ASSERT_FALSE(platform.isEmpty());

    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELU_SHELL_HELPER"), QStringLiteral("cards-across"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(waitUntil([&] { return helper.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_EQ(helper.readAllStandardOutput().trimmed().toStdString(),
              "screens=2 panel-screen-x=1440 panel-screen-width=1000 across=3");
}

}  // namespace
