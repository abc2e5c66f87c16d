// A card of a clip of tens of megabytes opens its detail popover and its
// actions panel with the beginning of the text only, read so from the store:
// the main thread never reads the whole clip for them. The counts, the
// conversions, copying and pasting still use all of it; copying and pasting
// read it on a worker thread.
#include "unit/Grid/InProcessPelu.h"
#include "Views/Shell/Services.h"
#include "Views/Shell/ActionsPanelManager.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ModelContainer.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Text/TextExcerpt.h"
#include "Views/Actions/ActionsPanelView.h"
#include "Views/Detail/ClipRecordDetailPlainTextView.h"
#include "Views/Detail/ClipRecordDetailPopoverLayout.h"
#include "Views/Detail/ClipRecordDetailPopoverView.h"
#include "Views/Detail/ClipRecordDetailTextContent.h"
#include "Views/Grid/ClipGridCell.h"
#include "Views/Grid/ClipRecordListContentView.h"
#include "Views/MainWindow/ClipRecordPopoverWindow.h"
#include "support/EnglishTexts.h"
#include "support/Reads.h"
#include "support/TestEnvironment.h"

#include <QLocale>
#include <QMenu>
#include <QVBoxLayout>

#include <optional>

#include <gtest/gtest.h>

namespace {

struct CellLongClip : InProcessPelu {
    std::optional<pelutest::EnglishTexts> english;

    void SetUp() override {
        InProcessPelu::SetUp();
        english.emplace();
    }
    void TearDown() override {
        english.reset();
        InProcessPelu::TearDown();
    }
    // A shown window holding the cell, which names the clip's detail or actions panel.
    void show(QWidget& window, ClipGridCell& cell, const ClipRecord& row, bool detail, bool actions) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&cell);
        window.resize(400, 400);
        window.show();
        ASSERT_TRUE(pelutest::waitUntil([&] { return window.isVisible() && cell.isVisible(); }));
        cell.configure(row, services().appState, services().modelContext, ColorScheme::light, row.id,
                       detail ? std::optional(row.id) : std::nullopt, actions ? std::optional(row.id) : std::nullopt,
                       {});
    }
    static bool trigger(ClipGridCell& cell, const QString& text) {
        std::unique_ptr<QMenu> menu(cell.makeContextMenu());
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
};

// One line of 20 million characters (a minified file, an encoded blob).
const QString& longLine() {
    static const QString text = QStringLiteral("head ") + QString(20'000'000 - 10, u'x') + QStringLiteral(" tail");
    return text;
}

TEST_F(CellLongClip, TheDetailPopoverGetsTheBeginningAndCountsTheWholeText) {
    const ClipRecord row = addText(longLine());
    QWidget window;
    ClipGridCell* cell = new ClipGridCell;
    show(window, *cell, row, true, false);

    ASSERT_TRUE(cell->detailPopover());
    auto* view = qobject_cast<ClipRecordDetailPopoverView*>(cell->detailPopover()->content());
    ASSERT_TRUE(view);
    // What the popover holds is what it read: the beginning, not 20 million characters.
    const ClipRecord& shown = view->clipRecord();
    EXPECT_TRUE(shown.textIsPrefix);
    ASSERT_TRUE(shown.text);
    EXPECT_LE(shown.text->size(), ClipRecordTable::headTextBytes);
    EXPECT_TRUE(longLine().startsWith(*shown.text));
    auto* content = qobject_cast<ClipRecordDetailTextContent*>(view->layoutView()->content());
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->isCut());
    EXPECT_EQ(content->textView()->toPlainText(), longLine().left(TextExcerpt::maxLineLength));

    // The counts are of the whole text, read and counted on a worker thread.
    ASSERT_TRUE(pelutest::waitUntil([&] { return !view->isCountingText(); }, std::chrono::seconds(120)));
    EXPECT_EQ(view->footerRows(), (QList<QStringList>{{"20,000,000 characters", "3 words", "1 line"}}));
}

TEST_F(CellLongClip, TheActionsPanelGetsTheBeginningAndConvertsTheWholeText) {
    const ClipRecord row = addText(longLine());
    QWidget window;
    ClipGridCell* cell = new ClipGridCell;
    show(window, *cell, row, false, true);

    ActionsPanelView* panel = services().actionsPanelManager->panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->clipRecord().textIsPrefix);
    ASSERT_TRUE(panel->clipRecord().text);
    EXPECT_LE(panel->clipRecord().text->size(), ClipRecordTable::headTextBytes);

    // The first conversion (upper case) is of all of the text.
    ASSERT_TRUE(pelutest::waitUntil([&] { return !panel->isConverting(); }, std::chrono::seconds(120)));
    const std::optional<ClipRecordAction> action = panel->selectedAction();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->id, QStringLiteral("text.uppercase"));
    EXPECT_TRUE(action->isOutputValid);
    EXPECT_EQ(action->output.size(), longLine().size());
    EXPECT_TRUE(action->output.endsWith(QStringLiteral("X TAIL")));
    services().actionsPanelManager->closePanel();
}

TEST_F(CellLongClip, CopyingAndPastingTakeTheWholeText) {
    const ClipRecord row = addText(longLine());
    QWidget window;
    ClipGridCell* cell = new ClipGridCell;
    show(window, *cell, row, false, false);

    const int writes = clipboard.writeCount();
    ASSERT_TRUE(trigger(*cell, QStringLiteral("Copy")));
    ASSERT_TRUE(pelutest::waitUntil([&] { return clipboard.writeCount() > writes; }));
    EXPECT_EQ(clipboard.data(QStringLiteral("text/plain")), longLine().toUtf8());

    ASSERT_TRUE(trigger(*cell, QStringLiteral("Paste")));
    ASSERT_TRUE(pelutest::waitUntil([&] { return keys.pasteShortcutCount() == 1; }));
    EXPECT_EQ(clipboard.data(QStringLiteral("text/plain")), longLine().toUtf8());
}

// Return, Control+Return, a double click and the card menu's Paste, Paste as
// Plain Text and Copy read such a clip whole on a worker thread: each returns
// before anything is written (the main thread goes back to its events while
// the text is read), then writes all of it, and each paste sends the keys and
// counts once.
TEST_F(CellLongClip, PastingAndCopyingReadTheWholeTextOffTheMainThread) {
    const ClipRecord row = addText(longLine());
    QWidget window;
    ClipGridCell* cell = new ClipGridCell;
    show(window, *cell, row, false, false);
    ClipRecordListContentView list(services().appState, services().modelContext);
    services().appState->selectClipRecord(row, false);

    struct Gesture {
        const char* name;
        std::function<void()> run;
        bool pastes;
    };
    const Gesture gestures[] = {
        {"Return", [&] { list.pasteSelection(); }, true},
        {"Control+Return", [&] { list.pasteSelectionAsPlainText(); }, true},
        {"double click", [&] { cell->pasteMenuItem(); }, true},
        {"menu Paste", [&] { ASSERT_TRUE(trigger(*cell, QStringLiteral("Paste"))); }, true},
        {"menu Paste as Plain Text", [&] { ASSERT_TRUE(trigger(*cell, QStringLiteral("Paste as Plain Text"))); }, true},
        {"menu Copy", [&] { ASSERT_TRUE(trigger(*cell, QStringLiteral("Copy"))); }, false},
    };
    int pastes = 0;
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        clipboard.write({{QStringLiteral("text/plain"), QByteArrayLiteral("before")}});
        const int writes = clipboard.writeCount();
        gesture.run();
        EXPECT_EQ(clipboard.writeCount(), writes) << "the whole clip was read before the gesture returned";
        ASSERT_TRUE(pelutest::waitUntil([&] { return clipboard.writeCount() > writes; }, std::chrono::seconds(120)));
        EXPECT_EQ(clipboard.data(QStringLiteral("text/plain")), longLine().toUtf8());
        if (gesture.pastes) {
            ++pastes;
            ASSERT_TRUE(pelutest::waitUntil([&] { return keys.pasteShortcutCount() == pastes; }));
            ASSERT_TRUE(pelutest::waitUntil([&] { const auto read = services().modelContext->recordRow(row.id); return read && read->pasteCount == pastes; }));
        }
    }
    EXPECT_EQ(keys.pasteShortcutCount(), pastes);
}

// A clip of a few words is still pasted before Return returns.
TEST_F(CellLongClip, AShortClipIsPastedAtOnce) {
    const ClipRecord row = addText(QStringLiteral("a few words"));
    ClipRecordListContentView list(services().appState, services().modelContext);
    services().appState->selectClipRecord(row, false);
    const int writes = clipboard.writeCount();
    list.pasteSelection();
    EXPECT_EQ(clipboard.writeCount(), writes + 1);
    EXPECT_EQ(clipboard.data(QStringLiteral("text/plain")), QByteArrayLiteral("a few words"));
    ASSERT_TRUE(pelutest::waitUntil([&] { return keys.pasteShortcutCount() == 1; }));
}

}  // namespace
