/*
 * Runs the built pelu program as a child process and checks that SIGTERM and SIGINT each end it
 * normally with code 0. The signal is sent only after the expected log line has appeared.
 */
#include "Base/Constants.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Starts the pelu program built beside the tests, waits until it has logged
// its support folder, then stops it with `signal`.
void startAndStop(int signal) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/pelu");
    ASSERT_TRUE(QFileInfo::exists(program)) << "pelu is not built beside the tests: " << qPrintable(program);
    QProcess pelu;
    pelu.setProcessChannelMode(QProcess::MergedChannels);
    pelu.start(program, {});
    ASSERT_TRUE(pelu.waitForStarted(10000));
    const QByteArray expected =
        "Pelu Application Support Directory: " + Constants::appSupportURL().toUtf8();
    QByteArray output;
    // Output may arrive in pieces, so it is gathered until the line is complete, for at most 100
    // rounds of 200 ms, about 20 seconds.
    for (int i = 0; i < 100 && !output.contains(expected); ++i) {
        pelu.waitForReadyRead(200);
        output += pelu.readAll();
    }
    ASSERT_TRUE(output.contains(expected)) << output.constData();
    ::kill(static_cast<pid_t>(pelu.processId()), signal);
    ASSERT_TRUE(pelu.waitForFinished(10000)) << "pelu did not stop";
    // A process killed by the signal itself would count as crashed, so pelu has to handle it.
    EXPECT_EQ(pelu.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pelu.exitCode(), 0) << (output + pelu.readAll()).constData();
}

TEST(PeluProcess, LogsItsSupportFolderAndStopsOnSigterm) { startAndStop(SIGTERM); }

TEST(PeluProcess, StopsOnSigint) { startAndStop(SIGINT); }

}  // namespace
