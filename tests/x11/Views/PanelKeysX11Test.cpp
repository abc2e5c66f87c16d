// The panel's keys as a person presses them: real key events through the X
// server (xdotool holding each key about 100 ms), with openbox running. Menus
// and popups opened from the panel keep their own keys; Delete deletes; the
// actions panel opens from a card's menu and closes with Escape or a click
// elsewhere; Control+F selects the search text; Control+Return, which the
// card's menu shows beside Paste as Plain Text, does that on the grid and in
// the open menu.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Views/Shell/ActionsPanelManager.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Notifications/Notifications.h"
#include "Views/Actions/ActionsPanelPopover.h"
#include "Views/Grid/ClipGridCell.h"
#include "Views/Grid/ClipGridView.h"
#include "Views/Grid/ClipRecordListContentView.h"
#include "Views/MainWindow/HorizontalToolbar.h"
#include "Views/MainWindow/MainWindow.h"
#include "Views/MainWindow/MainWindowMenuButton.h"
#include "Views/MainWindow/SearchBox.h"
#include "Platform/Workspace/X11Workspace.h"
#include "support/ExternalCommand.h"
#include "support/Reads.h"
#include "support/TestEnvironment.h"
#include "support/WindowManagerCheck.h"
#include "support/XvfbServer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Waits on the event; a loaded machine may take its time.
bool waitLong(const std::function<bool()>& predicate,
              std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    return pelutest::waitUntil(predicate, timeout);
}

using pelutest::clickAt;

// A key (or a combination such as "ctrl+f") pressed and held about 100 ms, as a hand does.
bool press(const QString& key) { return pelutest::pressKeys(key); }

// The clipboard as another program reads it (we serve it meanwhile).
QString clipboardText() { return QString::fromUtf8(pelutest::readWithXclip()); }

bool typeText(const QString& text) {
    return pelutest::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), text});
}

struct PanelKeysX11 : ::testing::Test {
    FakeLoginItem loginItem;
    pelutest::BackgroundProgram windowManager;
    std::unique_ptr<PeluApp> app;
    NotificationObserverToken hiddenObserver;
    int hides = 0;

    void SetUp() override {
        LoginItem::setShared(&loginItem);
        SettingsStore::shared().remove(SettingsKeys::panelDockEdge);
        SettingsStore::shared().setValue(SettingsKeys::hasSeededSampleData, true);
        ASSERT_TRUE(pelutest::startOpenbox(windowManager));
        ASSERT_TRUE(waitLong(pelutest::windowManagerHasStarted));
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        hiddenObserver.remove();
        if (app) {
            app->appLifecycle()->applicationWillTerminate();
        }
        app.reset();
        SettingsStore::shared().remove(SettingsKeys::hasSeededSampleData);
        LoginItem::setShared(nullptr);
    }

    // Starts with `count` clips of our own (no sample data); the panel is up,
    // has the keyboard and has the newest clip selected.
    void launch(int count) {
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        for (int i = 0; i < count; ++i) {
            services().clipRecordStorageService->addText({QStringLiteral("Editor"), QStringLiteral("org.example.editor")},
                                                        QStringLiteral("clip number %1").arg(i), false)
                .waitForFinished();
            QThread::msleep(2);  // distinct times keep the order
        }
        app->appLifecycle()->applicationDidFinishLaunching();
        hiddenObserver = Notifications::observe<Notifications::MainWindowHidden>(
            qApp, [this](const Notifications::MainWindowHidden&) { ++hides; });
        ASSERT_TRUE(waitLong([this] {
            return manager().window()->isKeyWindow() && QApplication::activeWindow() == manager().window();
        }));
        ASSERT_TRUE(waitLong([this, count] {
            return list() && list()->displayedRecords().size() == count && cell(0) && cell(0)->isVisible() &&
                   selected() == idAt(0);
        }));
        // Cards are clicked where they are once the panel has slid in.
        ASSERT_TRUE(waitLong([this] { return !manager().isAnimating(); }));
    }

    Services& services() { return *Services::shared(); }
    MainWindowManager& manager() { return *services().mainWindowManager; }
    AppState& state() { return *services().appState; }
    MainWindow* root() { return manager().contentView() ? qobject_cast<MainWindow*>(manager().contentView()) : nullptr; }
    ClipRecordListContentView* list() { return root() ? root()->listView()->contentView() : nullptr; }
    ClipGridCell* cell(int index) {
        const QList<ClipRecord> shown = list()->displayedRecords();
        return index < shown.size() ? list()->grid()->itemView(shown[index].id) : nullptr;
    }
    QUuid idAt(int index) { return pelutest::elementOrFail(list()->displayedRecords(), index, QStringLiteral("shown clips")).id; }
    std::optional<QUuid> selected() {
        return state().selectedClipRecord() ? std::optional(state().selectedClipRecord()->id) : std::nullopt;
    }
    static QPoint centreOf(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }
    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    // Right-clicks the card at `index` and waits for its menu.
    QMenu* openCardMenu(int index) {
        if (!clickAt(centreOf(cell(index)), 3) || !waitLong([] { return openMenu() && openMenu()->isVisible(); })) {
            return nullptr;
        }
        return openMenu();
    }
};

TEST_F(PanelKeysX11, KeysTypedInACardsMenuBelongToTheMenu) {
    launch(12);
    const QUuid first = idAt(0);
    ASSERT_TRUE(openCardMenu(0));

    // Down, Down, Down, Return: the menu's third item (Copy), not three rows down and a paste.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(press(QStringLiteral("Down")));
    }
    ASSERT_TRUE(press(QStringLiteral("Return")));
    ASSERT_TRUE(waitLong([] { return !openMenu(); }));
    ASSERT_TRUE(waitLong([] { return clipboardText() == QStringLiteral("clip number 11"); }));
    EXPECT_EQ(selected(), first);
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(manager().isMainWindowVisible());

    // Escape closes the menu only.
    ASSERT_TRUE(openCardMenu(0));
    ASSERT_TRUE(press(QStringLiteral("Escape")));
    ASSERT_TRUE(waitLong([] { return !openMenu(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(selected(), first);

    // The "⋯" menu alike.
    auto* toolbar = qobject_cast<HorizontalToolbar*>(root()->listView()->bar());
    ASSERT_TRUE(toolbar);
    ASSERT_TRUE(clickAt(centreOf(toolbar->menuButton())));
    ASSERT_TRUE(waitLong([] { return openMenu() && openMenu()->isVisible(); }));
    ASSERT_TRUE(press(QStringLiteral("Down")));
    ASSERT_TRUE(press(QStringLiteral("Escape")));
    ASSERT_TRUE(waitLong([] { return !openMenu(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(selected(), first);

    // With no menu open, the same keys act on the panel again.
    ASSERT_TRUE(waitLong([this] { return manager().window()->isKeyWindow(); }));
    ASSERT_TRUE(press(QStringLiteral("Down")));
    ASSERT_TRUE(waitLong([&] { return selected() == idAt(5); }));
    ASSERT_TRUE(press(QStringLiteral("Escape")));
    ASSERT_TRUE(waitLong([this] { return hides == 1; }));
}

TEST_F(PanelKeysX11, DeleteAndBackspaceBothDeleteTheSelectedClip) {
    launch(3);
    const QUuid first = idAt(0);
    const QUuid second = idAt(1);
    ASSERT_TRUE(press(QStringLiteral("Delete")));
    ASSERT_TRUE(waitLong([&] { return !services().modelContext->record(first); }));
    ASSERT_TRUE(waitLong([&] { return selected() == second && list()->displayedRecords().size() == 2; }));
    ASSERT_TRUE(press(QStringLiteral("BackSpace")));
    ASSERT_TRUE(waitLong([&] { return !services().modelContext->record(second); }));
}

TEST_F(PanelKeysX11, ControlFSelectsTheSearchTextSoTypingReplacesIt) {
    launch(2);
    auto* toolbar = qobject_cast<HorizontalToolbar*>(root()->listView()->bar());
    ASSERT_TRUE(toolbar);
    QLineEdit* field = toolbar->searchBox()->textField();
    ASSERT_TRUE(press(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(waitLong([&] { return field->hasFocus(); }));
    ASSERT_TRUE(typeText(QStringLiteral("hsl(")));
    ASSERT_TRUE(waitLong([&] { return field->text() == QStringLiteral("hsl("); }));

    // The field keeps the keyboard: Control+F again, then new text.
    ASSERT_TRUE(press(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(typeText(QStringLiteral("rgb")));
    ASSERT_TRUE(waitLong([&] { return field->text() == QStringLiteral("rgb"); })) << field->text().toStdString();

    // A click on the panel takes the focus away; Control+F brings it back with the text selected.
    const QPoint empty = root()->mapToGlobal(QPoint(root()->width() / 2, 20));
    ASSERT_TRUE(clickAt(empty));
    ASSERT_TRUE(waitLong([&] { return !field->hasFocus(); }));
    ASSERT_TRUE(press(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(waitLong([&] { return field->hasFocus(); }));
    ASSERT_TRUE(typeText(QStringLiteral("hwb")));
    ASSERT_TRUE(waitLong([&] { return field->text() == QStringLiteral("hwb"); })) << field->text().toStdString();
}

TEST_F(PanelKeysX11, TheActionsPanelOpensFromTheCardMenuAndClosesWithEscapeOrAClickElsewhere) {
    launch(3);
    ActionsPanelManager& actions = *services().actionsPanelManager;
    const QUuid first = idAt(0);

    // The last item of the menu, reached from the bottom with Up.
    ASSERT_TRUE(openCardMenu(0));
    ASSERT_TRUE(press(QStringLiteral("Up")));
    ASSERT_TRUE(press(QStringLiteral("Return")));
    ASSERT_TRUE(waitLong([&] { return actions.openClipId() == first && actions.popover()->isVisible(); }));
    EXPECT_EQ(state().actionsPopoverClipRecordID(), first);

    ASSERT_TRUE(press(QStringLiteral("Escape")));
    ASSERT_TRUE(waitLong([&] { return !actions.openClipId(); }));
    EXPECT_FALSE(state().actionsPopoverClipRecordID());
    QCoreApplication::processEvents();
    EXPECT_EQ(hides, 0);  // the main panel stays
    // ... and has the keyboard again.
    ASSERT_TRUE(press(QStringLiteral("Right")));
    ASSERT_TRUE(waitLong([&] { return selected() == idAt(1); }));
    ASSERT_TRUE(press(QStringLiteral("Left")));
    ASSERT_TRUE(waitLong([&] { return selected() == first; }));

    // Opened with the mouse, closed by a click on another card.
    QMenu* menu = openCardMenu(0);
    ASSERT_TRUE(menu);
    QAction* last = menu->actions().last();
    ASSERT_EQ(last->text(), QStringLiteral("Actions..."));
    ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(last).center())));
    ASSERT_TRUE(waitLong([&] { return actions.openClipId() == first; }));
    ASSERT_TRUE(clickAt(centreOf(cell(2))));
    ASSERT_TRUE(waitLong([&] { return !actions.openClipId(); }));
    EXPECT_FALSE(state().actionsPopoverClipRecordID());
    QCoreApplication::processEvents();
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(manager().isMainWindowVisible());
}

// Pasted into xterm (a program reading what is typed into it): the clip's
// text arrives, and the clipboard holds plain text only, without the clip's
// HTML that Paste would offer.
TEST_F(PanelKeysX11, ControlReturnPastesPlainTextFromTheGridAndFromTheCardsMenu) {
    QTemporaryDir folder;
    const QString ready = folder.filePath(QStringLiteral("ready"));
    const QString received = folder.filePath(QStringLiteral("received"));
    pelutest::BackgroundProgram terminal;
    ASSERT_TRUE(terminal.start(QStringLiteral("xterm"),
                               {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("stty -icanon -echo && touch %1 && exec cat > %2").arg(ready, received)}));
    ASSERT_TRUE(waitLong([&] { return QFileInfo::exists(ready); }, std::chrono::seconds(30)));
    X11Workspace workspace;
    ASSERT_TRUE(waitLong([&] {
        const std::optional<RunningApplication> front = workspace.frontmostApplication();
        const std::optional<RunningApplication> focus = workspace.keyboardFocusApplication();
        return front && front->identifier == QLatin1String("debian-xterm") && focus && focus->pid == front->pid;
    }));

    launch(2);
    const QString text = QStringLiteral("plain words");
    ASSERT_TRUE(services()
                    .clipRecordStorageService
                    ->addCapturedText({QStringLiteral("Browser"), QStringLiteral("org.example.browser")}, text,
                                      QStringLiteral("<b>plain</b> <i>words</i>"), RichTextFormat::html)
                    .result());
    ASSERT_TRUE(waitLong([&] { return list()->displayedRecords().size() == 3; }));
    ASSERT_EQ(list()->displayedRecords().first().type, ClipRecordType::richText);
    state().selectClipRecord(list()->displayedRecords().first(), false);
    auto receivedText = [&] {
        QFile file(received);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // An answer that lists itself shows the read worked, so an absence in it means something.
    auto clipboardTargets = [] {
        const QString targets = QString::fromUtf8(pelutest::readWithXclip(QStringLiteral("TARGETS")));
        EXPECT_TRUE(targets.contains(QStringLiteral("TARGETS"))) << targets.toStdString();
        return targets;
    };

    // On the grid: the selected clip.
    ASSERT_TRUE(press(QStringLiteral("ctrl+Return")));
    ASSERT_TRUE(waitLong([&] { return receivedText() == text; })) << receivedText().toStdString();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(clipboardText(), text);
    EXPECT_FALSE(clipboardTargets().contains(QStringLiteral("text/html")));

    // In the card's open menu, whichever item the pointer is over.
    manager().show(false);
    ASSERT_TRUE(waitLong([this] {
        return manager().window()->isKeyWindow() && QApplication::activeWindow() == manager().window();
    }));
    ASSERT_TRUE(waitLong([&] { return cell(0) && cell(0)->isVisible(); }));
    QMenu* menu = openCardMenu(0);
    ASSERT_TRUE(menu);
    const QList<QAction*> items = menu->actions();
    QAction* plain = *std::find_if(items.cbegin(), items.cend(),
                                   [](QAction* a) { return a->text() == QStringLiteral("Paste as Plain Text"); });
    EXPECT_EQ(plain->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    ASSERT_TRUE(press(QStringLiteral("Down")));
    ASSERT_TRUE(press(QStringLiteral("Down")));
    ASSERT_TRUE(press(QStringLiteral("Down")));  // over Copy
    ASSERT_TRUE(press(QStringLiteral("ctrl+Return")));
    ASSERT_TRUE(waitLong([] { return !openMenu(); }));
    ASSERT_TRUE(waitLong([&] { return receivedText() == text + text; })) << receivedText().toStdString();
    EXPECT_EQ(hides, 2);
    EXPECT_FALSE(clipboardTargets().contains(QStringLiteral("text/html")));
}

}  // namespace
