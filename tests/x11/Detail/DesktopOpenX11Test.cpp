// Opening an address on the X11 desktop: the default application of its
// scheme starts, and an address that no application opens is reported as not
// opened at once (not handed to a helper that fails later, unseen).
#include "Platform/Workspace/X11Workspace.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using pelutest::writeFile;

TEST(DesktopOpenX11, AnAddressGoesToItsApplicationOrIsReportedAsNotOpened) {
    // An application of this test's own for the scheme "x-pelu-test": it
    // writes the address it was given to a file.
    QTemporaryDir dir;
    const QString opener = dir.filePath(QStringLiteral("opener.sh"));
    const QString opened = dir.filePath(QStringLiteral("opened.txt"));
    ASSERT_TRUE(writeFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened.toUtf8() + ".part\"\nmv \"" +
                                      opened.toUtf8() + ".part\" \"" + opened.toUtf8() + "\"\n"));
    ASSERT_TRUE(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(data.isEmpty());
    ASSERT_FALSE(config.isEmpty());
    ASSERT_TRUE(writeFile(data + QStringLiteral("/applications/pelu-test-opener.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Pelu Test Opener\nNoDisplay=true\nExec=" +
                              opener.toUtf8() + " %u\nMimeType=x-scheme-handler/x-pelu-test;\n"));
    ASSERT_TRUE(writeFile(config + QStringLiteral("/mimeapps.list"),
                          "[Default Applications]\nx-scheme-handler/x-pelu-test=pelu-test-opener.desktop\n"));

    X11Workspace workspace;
    EXPECT_TRUE(workspace.openUrl(QUrl(QStringLiteral("x-pelu-test:hello"))));
    ASSERT_TRUE(pelutest::waitUntil([&] { return QFile::exists(opened); }, std::chrono::seconds(60)));
    QFile result(opened);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("x-pelu-test:hello"));

    EXPECT_FALSE(workspace.openUrl(QUrl(QStringLiteral("x-pelu-nothing:hello"))));
}

}  // namespace
