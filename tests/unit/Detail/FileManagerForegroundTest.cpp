// Which window of the file manager comes forward after it was asked to show
// files: only one it opened after the click, not one that draws the desktop,
// once; none when the user went on to another window first.
#include "Platform/Workspace/InMemoryWorkspace.h"
#include "Views/Detail/FileManagerForeground.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

using pelutest::waitUntil;

constexpr qint64 fileManagerPid = 4242;
constexpr quint32 usersWindow = 10;

bool running() { return !QCoreApplication::instance()->findChildren<FileManagerForeground*>().isEmpty(); }

// A desktop where the user's window is the active one.
class FileManagerForegroundTest : public ::testing::Test {
protected:
    void SetUp() override { useNewWorkspace(); }
    void TearDown() override {
        waitUntil([] { return !running(); });
        Workspace::setShared(nullptr);
    }
    InMemoryWorkspace& useNewWorkspace() {
        workspace_ = std::make_unique<InMemoryWorkspace>();
        Workspace::setShared(workspace_.get());
        workspace_->addWindow(usersWindow, 77);
        workspace_->setActiveWindow(usersWindow);
        return *workspace_;
    }

    // Starts as the click does, with the windows there are now, and lets it
    // take its first look.
    void start() {
        FileManagerForeground::start(fileManagerPid, FileManagerForeground::takeBefore(), {});
        QCoreApplication::processEvents();
    }

    std::unique_ptr<InMemoryWorkspace> workspace_;
};

struct Window {
    quint32 id;
    bool desktop;
};

struct Case {
    const char* name;
    QList<Window> before;  // the file manager's windows at the click
    QList<Window> after;   // those it maps afterwards, in order
    quint32 broughtForward;
};

TEST_F(FileManagerForegroundTest, OnlyAWindowMappedAfterTheClickThatIsNoDesktopComesForwardOnce) {
    const QList<Case> cases = {
        {"a window open before, and the desktop", {{20, false}, {21, true}}, {{30, false}}, 30},
        {"started for the request: its desktop, then its window", {}, {{31, true}, {32, false}}, 32},
        {"its window, then its desktop", {}, {{33, false}, {34, true}}, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryWorkspace& workspace = useNewWorkspace();
        for (const Window& window : c.before) {
            workspace.addWindow(window.id, fileManagerPid, window.desktop);
        }
        start();
        EXPECT_TRUE(workspace.windowActivations().isEmpty()) << "activated before its new window was there";
        for (const Window& window : c.after) {
            workspace.addWindow(window.id, fileManagerPid, window.desktop);
        }
        ASSERT_TRUE(waitUntil([&] { return !running(); }));
        EXPECT_EQ(workspace.windowActivations(), QList<quint32>{c.broughtForward});
    }
}

// The user went on to another window before the file manager's window was
// there: it stays where the window manager put it.
TEST_F(FileManagerForegroundTest, NothingComesForwardOnceTheUserWentOnToAnotherWindow) {
    InMemoryWorkspace& workspace = *workspace_;
    workspace.addWindow(20, fileManagerPid);
    workspace.addWindow(21, fileManagerPid, true);
    start();
    workspace.addWindow(11, 78);
    workspace.setActiveWindow(11);
    ASSERT_TRUE(waitUntil([] { return !running(); }));
    workspace.addWindow(30, fileManagerPid);
    EXPECT_TRUE(workspace.windowActivations().isEmpty());
}

}  // namespace
