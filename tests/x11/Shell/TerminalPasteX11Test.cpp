// Pasting into terminals: xterm takes Shift+Insert and pastes the PRIMARY
// selection, a VTE terminal (lxterminal) takes Control+Shift+V; both ignore
// Control+V. The clip must arrive in the program running in the terminal.
// The terminal is also known by the identifier the workspace reports, which
// is what shows its copied text in monospace.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Workspace/X11Workspace.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Views/Shell/MainWindowManager.h"
#include "Services/Paste/PasteService.h"
#include "Views/Shell/Services.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Utils/MonospacedApps.h"
#include "Utils/TerminalApps.h"
#include "support/Reads.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "support/WindowManagerCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using pelutest::waitUntil;

namespace {

struct TerminalCase {
    const char* name;
    const char* program;
    const char* identifier;  // as the workspace reports it
    PasteKeystroke keystroke;
};

QStringList terminalArguments(const QString& program, const QString& script) {
    if (program == QLatin1String("xterm")) {
        return {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), script};
    }
    return {QStringLiteral("-e"), QStringLiteral("sh -c '%1'").arg(script)};
}

class TerminalPaste : public ::testing::TestWithParam<TerminalCase> {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QString::fromLatin1(GetParam().program)).isEmpty()) {
            GTEST_SKIP() << GetParam().program << " is not installed";
        }
        LoginItem::setShared(&loginItem_);
        ASSERT_TRUE(pelutest::startOpenbox(windowManager_));
        ASSERT_TRUE(waitUntil([this] { return workspace_.hasWindowManager(); }, std::chrono::seconds(60)));
    }
    void TearDown() override {
        if (app_) {
            app_->appLifecycle()->applicationWillTerminate();
        }
        app_.reset();
        terminal_.stop();
        LoginItem::setShared(nullptr);
    }

    FakeLoginItem loginItem_;
    X11Workspace workspace_;
    pelutest::BackgroundProgram windowManager_;
    pelutest::BackgroundProgram terminal_;
    std::unique_ptr<PeluApp> app_;
};

TEST_P(TerminalPaste, TheClipArrivesInTheProgramInTheTerminal) {
    const TerminalCase& c = GetParam();
    QTemporaryDir folder;
    const QString ready = folder.filePath(QStringLiteral("ready"));
    const QString pasted = folder.filePath(QStringLiteral("pasted"));
    // Bytes reach cat as they are typed, no line end needed.
    const QString script = QStringLiteral("stty -icanon -echo && touch %1 && exec cat > %2").arg(ready, pasted);
    ASSERT_TRUE(terminal_.start(QString::fromLatin1(c.program), terminalArguments(QString::fromLatin1(c.program), script)));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(ready); }, std::chrono::seconds(60)));
    // In front and holding the keyboard, as after the user typed there (the
    // window manager names a new window active before it has the focus).
    std::optional<RunningApplication> front;
    ASSERT_TRUE(waitUntil(
        [&] {
            front = workspace_.frontmostApplication();
            const std::optional<RunningApplication> focus = workspace_.keyboardFocusApplication();
            return front && front->identifier == QLatin1String(c.identifier) && focus && focus->pid == front->pid;
        },
        std::chrono::seconds(60)))
        << (front ? front->identifier.toStdString() : std::string("no window in front"));
    EXPECT_TRUE(MonospacedApps::contains(front->identifier));
    EXPECT_EQ(TerminalApps::pasteKeystroke(front), c.keystroke);

    // The user opens the panel over the terminal and chooses a clip.
    loginItem_.fromLoginItem = true;
    app_ = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
    app_->appLifecycle()->applicationDidFinishLaunching();
    Services& services = *Services::shared();
    const QString text = QStringLiteral("pelu pasted this 42");
    const QUuid id = services.clipRecordStorageService
                         ->addText(ClipRecordSource{QStringLiteral("Editor"), QStringLiteral("org.example.Editor")},
                                   text, false)
                         .result()
                         .value();
    ClipRecordQueries queries(services.clipRecordStorageService->modelContainer());
    const ClipRecord record = pelutest::storedRecord(queries, id);
    services.mainWindowManager->show(false);
    ASSERT_TRUE(waitUntil([&] { return services.mainWindowManager->window()->isKeyWindow(); }));
    const std::optional<RunningApplication> target = services.mainWindowManager->previousActiveAppBeforeShow();
    ASSERT_TRUE(target && target->identifier == QLatin1String(c.identifier));

    services.pasteService->paste(record);
    QByteArray received;
    EXPECT_TRUE(waitUntil(
        [&] {
            QFile file(pasted);
            received = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return received == text.toUtf8();
        },
        std::chrono::seconds(60)))
        << "received: \"" << received.toStdString() << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalPaste,
    ::testing::Values(TerminalCase{"Xterm", "xterm", "debian-xterm", PasteKeystroke::shiftInsert},
                      TerminalCase{"Lxterminal", "lxterminal", "lxterminal", PasteKeystroke::controlShiftV}),
    [](const ::testing::TestParamInfo<TerminalCase>& info) { return std::string(info.param.name); });

}  // namespace
