/*
 * Checks a card's context menu, its selection and its detail popover, and the grid's timer for
 * relative dates. The menu tests configure a lone cell, build its menu without showing it, and
 * look items up by their title. They then read an item's state or trigger it, and find the outcome
 * in the app state or in a callback. The popover test goes through a whole grid instead: it
 * changes the shared app state, configures the grid again, and looks at which cells hold a
 * popover. Most tests read their clips back from an in-memory store; the one for the actions item
 * builds records that are never stored.
 */
#include "Models/ImageInput.h"
#include "Views/Grid/ClipGridCell.h"
#include "Views/Grid/ClipGridView.h"
#include "support/MemoryStore.h"
#include "support/Reads.h"
#include "support/TestFiles.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// Looks only at the menu's own items, not inside submenus, so a space is looked up by passing the
// submenu of "Add to Space". Returns null when no title matches exactly.
QAction* findAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}
}  // namespace

TEST(GridCell, ContextMenuOffersPasteCopyDeleteAndTheSpacesOfTheMoment) {
    pelutest::MemoryStore f;
    const QUuid work =
        f.spaces.createSpace(QStringLiteral("Work"), QStringLiteral("💼"), IconType::emoji).result().value();
    const QUuid text = f.clips->addText(f.source, QStringLiteral("hello"), false).result().value();
    // The move must be finished before the row is read below, or the row might not yet belong to
    // the space whose item is expected to be checked.
    f.spaces.moveRecordToSpace(text, work).waitForFinished();

    ClipGridCell cell;
    int deletes = 0;
    // The delete callback only counts, so the clip stays in the store and the cell can still be
    // selected further down.
    cell.configure(pelutest::storedRow(*f.queries, text), &f.appState, f.queries, ColorScheme::light, std::nullopt,
                   std::nullopt, std::nullopt, [&](const ClipRecord&) { ++deletes; });
    std::unique_ptr<QMenu> menu(cell.makeContextMenu());
    ASSERT_TRUE(findAction(menu.get(), QStringLiteral("Paste")));
    QAction* plain = findAction(menu.get(), QStringLiteral("Paste as Plain Text"));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isEnabled());
    ASSERT_TRUE(findAction(menu.get(), QStringLiteral("Copy")));
    findAction(menu.get(), QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(deletes, 1);
    QAction* addToSpace = findAction(menu.get(), QStringLiteral("Add to Space"));
    ASSERT_TRUE(addToSpace && addToSpace->menu());
    // A space's item is titled with its icon, a blank and its name.
    QAction* workItem = findAction(addToSpace->menu(), QStringLiteral("💼 Work"));
    ASSERT_TRUE(workItem);
    EXPECT_TRUE(workItem->isChecked());
    EXPECT_TRUE(findAction(addToSpace->menu(), QStringLiteral("New Space")));

    // A click selects the card at once.
    cell.selectCard();
    // selectCard() has to update both the shared state and the cell itself, without another
    // configure() call.
    ASSERT_TRUE(f.appState.selectedClipRecord());
    EXPECT_EQ(f.appState.selectedClipRecord()->id, text);
    EXPECT_TRUE(cell.isSelectedCard());
}

// A list row carries no files: the menu still offers a files clip's paths as
// its plain text (and so does Control+Return, the key it shows), but offers
// none for an image.
TEST(GridCell, PasteAsPlainTextIsOfferedForEveryClipWithAPlainText) {
    pelutest::MemoryStore f;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(pelutest::writeFile(path, "notes"));
    const QByteArray png = pelutest::encodedImage({40, 30}, Qt::darkCyan);
    // Each clip is stored by the call for its own kind and read back as a row, so the menu has to
    // decide from what a row carries.
    const struct {
        const char* kind;
        QUuid clip;
        bool offered;
    } cases[] = {
        {"text", f.clips->addText(f.source, QStringLiteral("hello"), false).result().value(), true},
        {"files", f.clips->addFiles(f.source, {QUrl::fromLocalFile(path)}).result().value(), true},
        {"image", f.clips->addImage(f.source, ImageInput::fromData(png)).result().value(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ClipGridCell cell;
        cell.configure(pelutest::storedRow(*f.queries, c.clip), &f.appState, f.queries, ColorScheme::light, std::nullopt,
                       std::nullopt, std::nullopt, {});
        std::unique_ptr<QMenu> menu(cell.makeContextMenu());
        QAction* plain = findAction(menu.get(), QStringLiteral("Paste as Plain Text"));
        ASSERT_TRUE(plain);
        // For an image the item is still in the menu but disabled; it isn't left out.
        EXPECT_EQ(plain->isEnabled(), c.offered);
        EXPECT_EQ(plain->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    }
}

TEST(GridCell, DetailPopoverFollowsTheSharedStateAndClosesOnReuse) {
    pelutest::MemoryStore f;
    f.clips->addText(f.source, QStringLiteral("first"), false).waitForFinished();
    f.clips->addText(f.source, QStringLiteral("second"), false).waitForFinished();
    // This list is read once and stays fixed; the steps below tell the two clips apart by index,
    // whichever comes first.
    const QList<ClipRecord> records = f.queries->history();

    ClipGridView grid;
    grid.setContext(&f.appState, f.queries);
    // Wide enough for both cards, because the steps below need a live cell for each clip.
    grid.resize(1320, 360);
    grid.show();
    // Reads the selected id and both popover ids from the app state at every call, so each step
    // changes the state first and then calls this.
    auto configure = [&] {
        grid.configure(records, true, std::nullopt, false, QStringLiteral("BACK TO TOP"), QStringLiteral("en"),
                       f.appState.selectedClipRecord() ? std::optional(f.appState.selectedClipRecord()->id)
                                                       : std::nullopt,
                       f.appState.detailPopoverClipRecordID(), f.appState.actionsPopoverClipRecordID(),
                       ColorScheme::light);
    };
    configure();
    ASSERT_EQ(grid.visibleItems().size(), 2);
    const int configuresBefore = grid.cellConfigureCount();

    // Opening the popover reconfigures only the cell of that clip.
    f.appState.showDetailPopover(records[0]);
    configure();
    ClipGridCell* first = grid.itemView(records[0].id);
    ASSERT_TRUE(first && first->detailPopover());
    // Both cells were configured by the first call. Now only the ids for records[0] differ, so the
    // count rises by one, not by two.
    EXPECT_EQ(grid.cellConfigureCount(), configuresBefore + 1);

    // Moving the selection moves the popover; the old cell closes its own without touching the state.
    f.appState.selectClipRecord(records[1], false);
    // With a popover open, selecting another clip has already moved the popover's id in the state;
    // this call passes the new id on to both cells.
    configure();
    EXPECT_FALSE(first->detailPopover());
    EXPECT_TRUE(grid.itemView(records[1].id)->detailPopover());
    EXPECT_EQ(f.appState.detailPopoverClipRecordID(), records[1].id);

    // The clip leaves the list: its cell is recycled and the popover goes with it.
    grid.configure({records[0]}, true, std::nullopt, false, QStringLiteral("BACK TO TOP"), QStringLiteral("en"),
                   std::nullopt, records[1].id, std::nullopt, ColorScheme::light);
    EXPECT_FALSE(grid.itemView(records[1].id));
    EXPECT_EQ(grid.visibleItems().size(), 1);
}

TEST(GridCell, RelativeDatesTickOnlyWhileTheGridIsShown) {
    QWidget window;
    // The grid is never shown or hidden by itself: as a child it follows its window, and the tick
    // has to follow that.
    auto* grid = new ClipGridView(&window);
    EXPECT_FALSE(grid->isRelativeDateTickRunning());
    window.show();
    EXPECT_TRUE(grid->isRelativeDateTickRunning());
    window.hide();
    EXPECT_FALSE(grid->isRelativeDateTickRunning());
    window.show();
    EXPECT_TRUE(grid->isRelativeDateTickRunning());
}

TEST(GridCell, ContextMenuEndsWithTheActionsPanelForEveryKindWithConversions) {
    // Builds a record in memory without storing it. An absent text stays distinct from a text that
    // is present but empty, and the cases below cover both.
    auto clip = [](ClipRecordType type, std::optional<QString> text, std::optional<QString> color = std::nullopt) {
        ClipRecord record = ClipRecord::create(type);
        record.text = std::move(text);
        record.color = std::move(color);
        return record;
    };
    const struct {
        const char* name;
        ClipRecord record;
        bool offered;
    } cases[] = {
        {"text", clip(ClipRecordType::text, QStringLiteral("hello world")), true},
        {"rich text", clip(ClipRecordType::richText, QStringLiteral("hello")), true},
        {"link", clip(ClipRecordType::link, QStringLiteral("https://example.com/a")), true},
        {"colour", clip(ClipRecordType::color, QStringLiteral("#ff8800"), QStringLiteral("rgba(255, 136, 0, 1)")), true},
        {"empty text", clip(ClipRecordType::text, QString()), false},
        {"image", clip(ClipRecordType::image, std::nullopt), false},
        {"files", clip(ClipRecordType::files, std::nullopt), false},
    };
    for (const auto& c : cases) {
        // A fresh state for each case, so an id left by an earlier clip can't satisfy the check at
        // the end.
        AppState state;
        ClipGridCell cell;
        // No store is passed, so the menu and its actions item have to work from the record the
        // cell was given.
        cell.configure(c.record, &state, nullptr, ColorScheme::light, std::nullopt, std::nullopt, std::nullopt, {});
        std::unique_ptr<QMenu> menu(cell.makeContextMenu());
        const QList<QAction*> items = menu->actions();
        ASSERT_FALSE(items.isEmpty());
        QAction* last = items.last();
        if (!c.offered) {
            // Where there is nothing to convert the item is missing altogether, unlike "Paste as
            // Plain Text", which is only disabled.
            EXPECT_NE(last->text(), QStringLiteral("Actions...")) << c.name;
            EXPECT_FALSE(findAction(menu.get(), QStringLiteral("Actions..."))) << c.name;
            continue;
        }
        // The last item, after a separator, titled with the actions panel's search text.
        ASSERT_GE(items.size(), 2);
        EXPECT_EQ(last->text(), QStringLiteral("Actions...")) << c.name;
        EXPECT_TRUE(items[items.size() - 2]->isSeparator()) << c.name;
        last->trigger();
        EXPECT_EQ(state.actionsPopoverClipRecordID(), c.record.id) << c.name;
    }
}
