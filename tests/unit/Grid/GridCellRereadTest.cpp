// Every gesture of a card reads its clip again from the store first: a card
// that still shows a clip deleted elsewhere (the list has not caught up yet)
// never pastes, copies, drags or opens it.
#include "unit/Grid/InProcessPelu.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Views/Shell/Services.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "support/TestEnvironment.h"
#include "Views/Grid/ClipGridCell.h"

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Puts a card around a stored clip and drives it with mouse events sent straight to the widget, or
// through its context menu, with no real pointer. The app services, the clipboard and the key
// counter come from InProcessPelu.
struct CellReread : InProcessPelu {
    void configure(ClipGridCell& cell, const ClipRecord& record) {
        // The three empty ids leave the card unselected with no detail popover and no actions
        // panel, so an id found in the app state later was put there by a gesture.
        cell.configure(record, services().appState, services().modelContext, ColorScheme::light, std::nullopt,
                       std::nullopt, std::nullopt, {});
        // No layout holds this cell, so it gets the grid's item size by hand before events arrive
        // at fixed points in it.
        cell.resize(ClipGridCell::itemWidth, ClipGridCell::itemHeight);
    }
    static void send(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // A move has no button of its own: button() is NoButton, while buttons() tells what is
        // held down.
        QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        // sendEvent delivers synchronously, so the handler has run when this returns and the event
        // can live on the stack.
        QApplication::sendEvent(&target, &event);
    }
    // Triggers the menu item with this title; false when the menu has none.
    static bool trigger(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
    bool triggerInNewMenu(ClipGridCell& cell, const QString& text) {
        // The caller owns the menu, and trigger() runs directly connected slots before it returns,
        // so the menu can go at the end of this call.
        std::unique_ptr<QMenu> menu(cell.makeContextMenu());
        return trigger(*menu, text);
    }
};

TEST_F(CellReread, ACardOfAClipDeletedElsewhereDoesNothing) {
    ClipGridCell cell;
    configure(cell, addText(QStringLiteral("gone meanwhile")));
    // result() blocks until the deletion is done. The cell isn't configured again, so it still
    // holds the deleted record.
    ASSERT_TRUE(services().clipRecordStorageService->deleteRecord(cell.record()->id, ClipRecordDeleteMode::permanent)
                    .result());
    const int writes = clipboard.writeCount();
    // A drag that started would wait for the pointer; give up on it rather than hang.
    QTimer::singleShot(5000, [] { QDrag::cancel(); });

    const struct {
        const char* gesture;
        std::function<void()> perform;
    } gestures[] = {
        {"double click", [&] { send(cell, QEvent::MouseButtonDblClick, QPoint(20, 20), Qt::LeftButton); }},
        {"drag", [&] {
             send(cell, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
             // The pointer moves 20 pixels both ways, a Manhattan length of 40 against Qt's
             // default drag distance of 10.
             send(cell, QEvent::MouseMove, QPoint(40, 40), Qt::LeftButton);
             send(cell, QEvent::MouseButtonRelease, QPoint(40, 40), Qt::NoButton);
         }},
        {"menu paste", [&] { EXPECT_TRUE(triggerInNewMenu(cell, QStringLiteral("Paste"))); }},
        {"menu plain text", [&] { EXPECT_TRUE(triggerInNewMenu(cell, QStringLiteral("Paste as Plain Text"))); }},
        {"menu copy", [&] { EXPECT_TRUE(triggerInNewMenu(cell, QStringLiteral("Copy"))); }},
        {"menu actions", [&] { EXPECT_TRUE(triggerInNewMenu(cell, QStringLiteral("Actions..."))); }},
    };
    // The gestures share one cell and one app state and nothing is reset between them, so each
    // check also covers the gestures before it. Events are processed first to let queued work show
    // its effect.
    for (const auto& g : gestures) {
        g.perform();
        QCoreApplication::processEvents();
        EXPECT_EQ(clipboard.writeCount(), writes) << g.gesture;
        EXPECT_EQ(keys.pasteShortcutCount(), 0) << g.gesture;
        EXPECT_FALSE(services().appState->draggingClipRecordID()) << g.gesture;
        EXPECT_FALSE(services().appState->actionsPopoverClipRecordID()) << g.gesture;
        EXPECT_FALSE(cell.isDragging()) << g.gesture;
    }
}

TEST_F(CellReread, ACardOfAStoredClipPastesAndCopiesIt) {
    ClipGridCell cell;
    configure(cell, addText(QStringLiteral("still here")));
    int writes = clipboard.writeCount();
    send(cell, QEvent::MouseButtonDblClick, QPoint(20, 20), Qt::LeftButton);
    ASSERT_TRUE(pelutest::waitUntil([&] { return keys.pasteShortcutCount() == 1; }));
    EXPECT_GT(clipboard.writeCount(), writes);
    EXPECT_EQ(clipboard.data(QStringLiteral("text/plain")), QByteArrayLiteral("still here"));

    // The paste has written to the clipboard too, so the count is taken anew. The copy is checked
    // without waiting: a clip this short has to be written before the trigger returns.
    writes = clipboard.writeCount();
    ASSERT_TRUE(triggerInNewMenu(cell, QStringLiteral("Copy")));
    EXPECT_GT(clipboard.writeCount(), writes);
    ASSERT_TRUE(triggerInNewMenu(cell, QStringLiteral("Actions...")));
    EXPECT_EQ(services().appState->actionsPopoverClipRecordID(), cell.record()->id);
}

}  // namespace
