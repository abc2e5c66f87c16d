// The spaces bar on a real X server with a window manager: a card dragged with
// the mouse onto a space's tab is filed there, a tab dragged along the bar
// moves its space (also when the program reads the whole drag at once), and
// keys typed in the emoji picker stay in the picker.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Workspace/Workspace.h"
#include "Platform/Workspace/X11Workspace.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Store/ClipSpaceStorageService.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Views/Components/EmojiPicker/EmojiPickerPopover.h"
#include "Views/Components/EmojiPicker/EmojiPickerView.h"
#include "Views/Grid/ClipGridCell.h"
#include "Views/Spaces/SpaceIconView.h"
#include "Views/Spaces/SpaceTabBar.h"
#include "Views/Spaces/SpaceTabItem.h"
#include "support/PointerGesture.h"
#include "support/Reads.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "support/WindowManagerCheck.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QProcess>
#include <QAbstractAnimation>
#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using pelutest::waitUntil;

namespace {

// Runs a sequence of xdotool commands in the background, so the event loop
// keeps running meanwhile.
void xdotoolScript(const QStringList& commands) {
    QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), commands.join(QStringLiteral("; "))});
}

// The keys pressed in this process while it lives, for a failure message.
struct KeyLog : QObject {
    KeyLog() { qApp->installEventFilter(this); }
    ~KeyLog() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto* key = static_cast<QKeyEvent*>(event);
            seen += QStringLiteral("%1%2>%3 ")
                        .arg(QKeySequence(key->key()).toString(), key->isAutoRepeat() ? QStringLiteral("(repeat)") : QString(),
                             QString::fromLatin1(watched->metaObject()->className()));
        }
        return false;
    }
    QString seen;
};

class SpacesX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        windowManager = new pelutest::BackgroundProgram();
        auto* workspace = dynamic_cast<X11Workspace*>(&Workspace::shared());
        managed = workspace && pelutest::startOpenbox(*windowManager, {QStringLiteral("--sm-disable")}) &&
                  waitUntil([&] { return workspace->hasWindowManager(); }, 60s);
    }
    static void TearDownTestSuite() {
        delete windowManager;
        windowManager = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(managed) << "openbox did not start";
        LoginItem::setShared(&loginItem);
        SettingsStore::shared().remove(SettingsKeys::panelDockEdge);
        // No first-start samples: their space, clips and link fetch would
        // change the bar and the focus while a test drags across it.
        SettingsStore::shared().setValue(SettingsKeys::hasSeededSampleData, true);
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        app->appLifecycle()->applicationDidFinishLaunching();
        ASSERT_TRUE(waitUntil([this] { return manager().window() && manager().window()->isVisible(); }, 60s));
        space = services().clipSpaceStorageService->createSpace("Target", "⭐", IconType::emoji).result().value();
        clip = services().clipRecordStorageService->addText({"Editor", "org.example.editor"}, "drag me", false)
                   .result()
                   .value();
        ASSERT_TRUE(waitUntil([this] { return bar() && bar()->tab(space) && card(clip); }, 60s));
    }
    void TearDown() override {
        if (app) {
            app->appLifecycle()->applicationWillTerminate();
        }
        app.reset();
        LoginItem::setShared(nullptr);
        SettingsStore::shared().remove(SettingsKeys::hasSeededSampleData);
    }

    Services& services() { return *Services::shared(); }
    MainWindowManager& manager() { return *services().mainWindowManager; }
    SpaceTabBar* bar() { return manager().window()->findChild<SpaceTabBar*>(); }
    ClipGridCell* card(const QUuid& id) {
        for (auto* view : manager().window()->findChildren<ClipGridCell*>()) {
            if (view->isVisible() && view->record() && view->record()->id == id) return view;
        }
        return nullptr;
    }
    QPoint centreOf(QWidget* w) { return w->mapToGlobal(w->rect().center()); }
    // Places are read once the panel is at rest: nothing slides any more (the
    // panel coming in, tabs moving to their places, the grid scrolling), and
    // the bar has the room it asks for. A new tab makes it ask for more; until
    // the toolbar gives it that, the names are cut short and every tab sits
    // further left. On a loaded machine either can take a while.
    bool atRest() {
        if (manager().isAnimating() || bar()->width() < bar()->sizeHint().width()) return false;
        for (auto* animation : manager().window()->findChildren<QAbstractAnimation*>()) {
            if (animation->state() == QAbstractAnimation::Running) return false;
        }
        return true;
    }

    // Adds a second space and drags the first one's tab past it with the
    // mouse, the gesture sent by `send`; the stored order follows.
    void dragTheFirstTabPastTheSecond(const std::function<void(pelutest::PointerGesture&)>& send) {
        const QUuid second =
            services().clipSpaceStorageService->createSpace("Second", "🍕", IconType::emoji).result().value();
        ASSERT_TRUE(waitUntil([&] { return bar()->tab(second) && bar()->tab(second)->isVisible(); }, 60s));
        ASSERT_TRUE(waitUntil([&] { return bar()->tab(space)->x() < bar()->tab(second)->x(); }, 60s));
        ASSERT_TRUE(waitUntil([this] { return atRest(); }, 60s));
        const QPoint from = centreOf(bar()->tab(space));
        SpaceTabItem* target = bar()->tab(second);
        const QPoint to = target->mapToGlobal(QPoint(target->width() + 12, target->height() / 2));
        pelutest::PointerGesture gesture;
        gesture.moveTo(from).press().glide(from, to, 8).release();
        ASSERT_NO_FATAL_FAILURE(send(gesture));
        auto storedOrder = [this] {
            QList<QUuid> ids;
            for (const ClipSpace& s : services().modelContext->spaces()) ids.append(s.id);
            return ids;
        };
        ASSERT_TRUE(waitUntil([&] { return storedOrder().indexOf(second) < storedOrder().indexOf(space); }, 60s));
        // The release that ended the drag selected nothing.
        EXPECT_EQ(services().appState->selectedClipSpace().id, historyClipSpaceID());
        EXPECT_FALSE(bar()->draggedSpace());
    }

    static inline pelutest::BackgroundProgram* windowManager = nullptr;
    static inline bool managed = false;
    FakeLoginItem loginItem;
    std::unique_ptr<PeluApp> app;
    QUuid space;
    QUuid clip;
};

TEST_F(SpacesX11, ACardDraggedOntoASpaceTabIsFiledThere) {
    ASSERT_TRUE(waitUntil([this] { return atRest(); }, 60s));
    const QPoint from = centreOf(card(clip));
    const QPoint to = centreOf(bar()->tab(space));
    pelutest::PointerGesture gesture;
    gesture.moveTo(from).press().glide(from, to, 8).release();
    ASSERT_TRUE(gesture.run()) << "not seen: " << gesture.pendingStep().toStdString();
    ASSERT_TRUE(waitUntil([this] { const auto read = services().modelContext->record(clip); return read && read->space == space; }, 60s));
    // The drag is over: no later drop can take this clip for its own.
    EXPECT_TRUE(waitUntil([this] { return !services().appState->draggingClipRecordID(); }, 60s));
    EXPECT_EQ(services().appState->selectedClipSpace().id, historyClipSpaceID());  // a drop does not switch
}

TEST_F(SpacesX11, ATabDraggedWithTheMouseMovesItsSpace) {
    dragTheFirstTabPastTheSecond([](pelutest::PointerGesture& gesture) {
        EXPECT_TRUE(gesture.run()) << "not seen: " << gesture.pendingStep().toStdString();
    });
}

// A program busy while the hand moves reads the press, the moves and the
// release together; the X connection merges the moves into the last one.
TEST_F(SpacesX11, ATabDraggedWhileTheProgramIsBusyMovesItsSpace) {
    dragTheFirstTabPastTheSecond([](pelutest::PointerGesture& gesture) { EXPECT_TRUE(gesture.sendAtOnce()); });
}

TEST_F(SpacesX11, KeysTypedInTheEmojiPickerStayInThePicker) {
    AppState& state = *services().appState;
    state.selectClipRecord(services().modelContext->recordRow(clip), false);
    const qint64 clipsBefore = services().modelContext->historyCount();
    SpaceTabItem* tab = bar()->tab(space);
    tab->setShowEmojiPicker(true);
    EmojiPickerPopover* popover = tab->iconView()->popover();
    ASSERT_TRUE(popover);
    QLineEdit* field = popover->pickerView()->searchField();
    ASSERT_TRUE(waitUntil([&] { return popover->isVisible() && field->hasFocus(); }, 60s));
    // "cx" shows only once the last key has arrived.
    KeyLog keys;
    xdotoolScript({"xdotool key --delay 120 BackSpace Delete BackSpace c a t BackSpace BackSpace x"});
    ASSERT_TRUE(waitUntil([&] { return field->text() == QStringLiteral("cx"); }, 60s))
        << "the field holds \"" << field->text().toStdString() << "\"; keys handed: " << keys.seen.toStdString();
    EXPECT_EQ(services().modelContext->historyCount(), clipsBefore);
    EXPECT_TRUE(services().modelContext->record(clip).has_value());
    EXPECT_TRUE(manager().isMainWindowVisible());
    // Escape closes the picker only.
    xdotoolScript({"xdotool key Escape"});
    ASSERT_TRUE(waitUntil([&] { return !tab->isShowEmojiPicker(); }, 60s));
    EXPECT_TRUE(manager().isMainWindowVisible());
    EXPECT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 60s));
}

}  // namespace
