// The unit tests find none of the applications the machine has installed: a
// Pelu installed for everyone (cmake --install as root) is not the one a test
// of a home without Pelu expects.
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(InstalledApplications, APeluInstalledForEveryoneIsNotFoundByTheTests) {
    QTemporaryDir share;
    ASSERT_TRUE(pelutest::writeFile(share.filePath(QStringLiteral("applications/com.bramblewick.pelu.desktop")),
                                    "[Desktop Entry]\nType=Application\nName=Pelu\nExec=/usr/local/bin/pelu\n"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString installed = environment.value(QStringLiteral("XDG_DATA_DIRS"));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), share.path() + QLatin1Char(':') + installed);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Offers the program itself while no desktop entry of Pelu is installed in the test's home.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FlowApplicationFiles.TheFlowOffersEachApplicationOnceAndPeluWhenNoneIsGiven")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}
