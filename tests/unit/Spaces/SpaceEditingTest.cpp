// Renaming and deleting a space: the name field and its keys (input methods
// included), a new space's first rename, the tab that grows with the name,
// and the places that show the new name.
#include "SpaceBarFixture.h"

#include "Utils/Notifications/Notifications.h"
#include "Views/Spaces/NewSpaceButton.h"
#include "Views/Spaces/SpaceNameView.h"
#include "Views/Spaces/SpaceTabItem.h"
#include "Views/Spaces/SpaceTabItemContextMenu.h"
#include "Views/MainWindow/VerticalBottomBar.h"
#include "support/Reads.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using spacestest::BarFixture;

// Drives a bare SpaceNameView, with storeName and the editing callback replaced by recorders. Each
// row gets a new view, so no rename state carries over from one row to the next.
TEST(SpaceNameView, RenameStoresAChangedNameOnceAndEscapeStoresNothing) {
    struct Case {
        QString typed;
        QList<int> keys;
        int expectedWrites;
    };
    // The second row shows that a Return after the submit writes nothing more. An empty name and
    // an unchanged "Old" end the rename without a write, while three spaces count as a changed
    // name and are not trimmed.
    const QList<Case> cases = {
        {"Renamed", {Qt::Key_Return}, 1},
        {"Renamed", {Qt::Key_Return, Qt::Key_Return}, 1},
        {"Renamed", {Qt::Key_Enter}, 1},
        {"Renamed", {Qt::Key_Escape}, 0},
        {"", {Qt::Key_Return}, 0},
        {"Old", {Qt::Key_Return}, 0},
        {"   ", {Qt::Key_Return}, 1},  // stored as typed
    };
    for (const Case& c : cases) {
        SpaceNameView view;
        QList<QString> writes;
        QList<std::optional<QUuid>> editingIds;
        view.storeName = [&](const QUuid&, const QString& name) { writes.append(name); };
        view.setOnEditingIdChanged([&](std::optional<QUuid> id) {
            editingIds.append(id);
            view.setEditing(false);  // the host leaves rename mode
        });
        view.setSpace(ClipSpace(QUuid::createUuid(), "Old", "⭐", IconType::emoji));
        view.setEditing(true);
        EXPECT_EQ(view.field()->text(), QStringLiteral("Old"));
        view.field()->setText(c.typed);
        for (int key : c.keys) QTest::keyClick(view.field(), Qt::Key(key));
        EXPECT_EQ(writes.size(), c.expectedWrites) << c.typed.toStdString() << " keys " << c.keys.size();
        // The rows that expect no write leave the list empty, and first() must not be called on an
        // empty list.
        if (c.expectedWrites) {
            EXPECT_EQ(writes.first(), c.typed);
        }
        // One nullopt in all rows: Return, Enter and Escape each report the end of the rename, and
        // a second Return does not report it again.
        EXPECT_EQ(editingIds, QList<std::optional<QUuid>>({std::nullopt}));
        EXPECT_FALSE(view.isEditing());
    }
}

// Follows a space from the click on the new-space button through its first rename to a changed
// icon, and checks after each stage that the bar and appState agree.
TEST(SpaceTabBar, NewSpaceIsSelectedAndRenamedAndARenameShowsEverywhere) {
    BarFixture f;
    f.makeBar();
    f.appState.setSearchQuery("query");
    f.bar->newSpaceButton()->click();
    // The space is created asynchronously, so the rename starts some time after the click. The
    // click hands back no id; the bar's editing id is how the test learns it.
    ASSERT_TRUE(f.waitFor([&] { return f.bar->editingSpaceId().has_value(); }));
    const QUuid id = *f.bar->editingSpaceId();
    EXPECT_EQ(f.appState.selectedClipSpace().id, id);
    EXPECT_TRUE(f.appState.searchQuery().isEmpty());
    ASSERT_TRUE(f.bar->tab(id));
    EXPECT_TRUE(f.bar->tab(id)->nameView()->isEditing());

    SpaceNameView* name = f.bar->tab(id)->nameView();
    name->field()->setText("Recipes");
    QTest::keyClick(name->field(), Qt::Key_Return);
    // The rename ends within the key press itself, whereas the new name comes back to appState
    // later, hence the wait on the next line.
    EXPECT_FALSE(f.bar->editingSpaceId());
    ASSERT_TRUE(f.waitFor([&] { return f.appState.selectedClipSpace().name == QStringLiteral("Recipes"); }));
    EXPECT_EQ(name->displayedName(), QStringLiteral("Recipes"));

    // waitForFinished covers the write alone. The selected space held by appState is refreshed by
    // a later notification, so the test still has to wait for the icon.
    f.spaces.updateSpace(id, std::nullopt, QStringLiteral("🍕"), IconType::emoji).waitForFinished();
    ASSERT_TRUE(f.waitFor([&] { return f.appState.selectedClipSpace().icon == QStringLiteral("🍕"); }));
    EXPECT_EQ(pelutest::elementOrFail(f.bar->displayedSpaces(), 0, QStringLiteral("shown spaces")).icon, QStringLiteral("🍕"));

    // Hiding the panel ends a rename.
    f.bar->setEditingSpaceId(id);
    Notifications::post(Notifications::MainWindowHidden{});
    EXPECT_FALSE(f.bar->editingSpaceId());
}

TEST(SpaceTabItemContextMenu, DeletingTheSelectedSpaceShowsHistoryAtOnce) {
    BarFixture f;
    const QUuid a = f.createSpace("A");
    const QUuid b = f.createSpace("B");
    f.makeBar();
    const ClipSpace spaceA = pelutest::elementOrFail(f.bar->displayedSpaces(), 0, QStringLiteral("shown spaces"));
    const ClipSpace spaceB = pelutest::elementOrFail(f.bar->displayedSpaces(), 1, QStringLiteral("shown spaces"));

    f.appState.setSelectedClipSpace(spaceA);
    f.appState.setSearchQuery("query");
    SpaceTabItemContextMenu::deleteSpace(spaceB, &f.appState);  // not selected: nothing else changes
    EXPECT_EQ(f.appState.selectedClipSpace().id, a);
    EXPECT_EQ(f.appState.searchQuery(), QStringLiteral("query"));

    // No events are processed between this call and the next two checks, so the selection and the
    // search must change inside deleteSpace, before the store has reported the deletion.
    SpaceTabItemContextMenu::deleteSpace(spaceA, &f.appState);
    EXPECT_EQ(f.appState.selectedClipSpace().id, historyClipSpaceID());
    EXPECT_TRUE(f.appState.searchQuery().isEmpty());
    // Both deletions have to arrive: the list is empty when A and B are gone, and the bar then has
    // no tab for b.
    ASSERT_TRUE(f.waitFor([&] { return f.displayedIds().isEmpty(); }));
    EXPECT_FALSE(f.bar->tab(b));

    // The menu is made without a parent, so the unique_ptr is its owner.
    std::unique_ptr<QMenu> history(SpaceTabItemContextMenu::make(historyClipSpace(), &f.appState, {}, {}, nullptr));
    ASSERT_EQ(history->actions().size(), 1);
    EXPECT_EQ(history->actions()[0]->objectName(), QStringLiteral("eraseHistory"));
    // spaceA is a copy taken before the deletion, so it can still describe an ordinary space to
    // the menu.
    std::unique_ptr<QMenu> space(SpaceTabItemContextMenu::make(spaceA, &f.appState, {}, {}, nullptr));
    QStringList names;
    for (QAction* action : space->actions()) {
        // Separators are left out, so the comparison below checks the commands and their order,
        // not how they are grouped.
        if (!action->isSeparator()) names.append(action->objectName());
    }
    EXPECT_EQ(names, QStringList({"rename", "changeEmoji", "delete"}));
}

// Two renames never overlap: the request from B first ends the one on A, and B's starts after a
// short delay. In between, the bar has no editing id at all.
TEST(SpaceTabItem, StartingARenameWhileAnotherTabRenamesEndsThatOneFirst) {
    BarFixture f;
    const auto [a, b] = f.makeBarWithTwoSpaces("A", "B");
    f.bar->setEditingSpaceId(a);
    EXPECT_TRUE(f.bar->tab(a)->nameView()->isEditing());
    f.bar->tab(b)->onRename();
    EXPECT_FALSE(f.bar->editingSpaceId());  // the other rename ends at once
    EXPECT_FALSE(f.bar->tab(a)->nameView()->isEditing());
    ASSERT_TRUE(f.waitFor([&] { return f.bar->editingSpaceId() == b; }));  // then, 0.1 s later, this one
    EXPECT_TRUE(f.bar->tab(b)->isEditing());
    // The tab being renamed has a trailing padding of 6, the one at rest 8, so A must be back at 8
    // once its rename has ended.
    EXPECT_EQ(f.bar->tab(b)->trailingPadding(), 6);
    EXPECT_EQ(f.bar->tab(a)->trailingPadding(), 8);
}

TEST(VerticalBottomBar, TheSwitcherShowsTheSelectedSpacesNewNameAtOnce) {
    BarFixture f;
    const QUuid id = f.createSpace("Drafts");
    // makeBar is not called here, so the new name has to reach the switcher and appState without a
    // spaces bar.
    VerticalBottomBar vertical(&f.appState, f.queries);
    f.appState.setSelectedClipSpace(pelutest::storedSpace(*f.queries, id));
    EXPECT_EQ(vertical.switcherButton()->text(), QStringLiteral("Drafts"));
    f.spaces.updateSpace(id, QStringLiteral("Letters"), std::nullopt, std::nullopt).waitForFinished();
    ASSERT_TRUE(f.waitFor([&] { return vertical.switcherButton()->text() == QStringLiteral("Letters"); }));
    EXPECT_EQ(f.appState.selectedClipSpace().name, QStringLiteral("Letters"));
}

// Steps of typing into the rename field through an input method.
enum class ImeStep {
    compose,  // "nihao" is being composed
    commit,   // the composition is confirmed as "你好"
    direct,   // "你好" arrives without any composition before it
    ret,      // a Return reaches the field
    turn,     // the event loop turns once
};

// Plays the order in which input methods deliver text and Return to the field. A Return sent
// during a composition, or in the same event loop turn as its commit, belongs to the input method
// and must not submit the name.
TEST(SpaceNameView, AReturnThatConfirmsAnInputMethodCompositionSavesNothing) {
    using S = ImeStep;
    struct Case {
        const char* name;
        QList<ImeStep> steps;
        QStringList expectedWrites;
    };
    // In the third row the first Return arrives during the composition and is ignored, the commit
    // puts "你好" in the field, and after a turn of the event loop the next Return writes it.
    // Without that turn, as in the first row, nothing is written.
    const QList<Case> cases = {
        // The Return reaches the field while the text is composed, the input
        // method then confirms it; a second Return in the same turn is the
        // submit of the first.
        {"return while composing", {S::compose, S::ret, S::commit, S::ret}, {}},
        // The input method confirms on Return and then hands the Return on.
        {"return after the commit", {S::compose, S::commit, S::ret}, {}},
        {"a later return saves", {S::compose, S::ret, S::commit, S::turn, S::ret}, {"你好"}},
        {"a later return after the commit saves", {S::compose, S::commit, S::ret, S::turn, S::ret}, {"你好"}},
        {"text without composition", {S::direct, S::ret}, {"你好"}},
    };
    for (const Case& c : cases) {
        SpaceNameView view;
        QStringList writes;
        view.storeName = [&](const QUuid&, const QString& name) { writes.append(name); };
        view.setOnEditingIdChanged([&](std::optional<QUuid>) { view.setEditing(false); });
        view.setSpace(ClipSpace(QUuid::createUuid(), "Old", "⭐", IconType::emoji));
        view.setEditing(true);
        QCoreApplication::processEvents();  // the field takes the focus
        // Removes "Old", which the field shows when editing starts, so that a write holds the
        // committed text and nothing else.
        view.field()->clear();
        for (ImeStep step : c.steps) {
            switch (step) {
            case S::compose: {
                // This event carries preedit text and no commit string, so "nihao" is shown in the
                // field but is not part of its text().
                QInputMethodEvent composing(QStringLiteral("nihao"), {});
                QApplication::sendEvent(view.field(), &composing);
                break;
            }
            case S::commit:
            // Both steps send the same event. They differ in what came before: after compose it
            // ends a composition, after direct there was none, and a Return may then save at once.
            case S::direct: {
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("你好"));
                // sendEvent delivers at once without running the event loop, so consecutive steps
                // share one turn unless a turn step separates them.
                QApplication::sendEvent(view.field(), &commit);
                break;
            }
            case S::ret:
                QTest::keyClick(view.field(), Qt::Key_Return);
                break;
            case S::turn:
                QCoreApplication::processEvents();
                break;
            }
        }
        EXPECT_EQ(writes, c.expectedWrites) << c.name;
        // A Return that saves also leaves rename mode. One that is ignored must keep the field
        // open, so the user can go on typing.
        EXPECT_EQ(view.isEditing(), c.expectedWrites.isEmpty()) << c.name;
    }
}

TEST(SpaceTabBar, ATabFollowsTheWidthOfTheNameTypedInIt) {
    BarFixture f;
    const auto [a, b] = f.makeBarWithTwoSpaces("Examples", "B");
    f.bar->setEditingSpaceId(a);
    QLineEdit* field = f.bar->tab(a)->nameView()->field();
    // Nothing is submitted in this test, so the tab has to follow the text in the field, not the
    // stored name "Examples".
    field->setText("z");
    ASSERT_TRUE(f.waitFor([&] { return f.bar->itemFrames().value(a).width() < 70; }));
    // Measured after the tab has shrunk, so the growth by more than 100 below is counted from the
    // narrow width and not from that of "Examples".
    const qreal narrow = f.bar->itemFrames().value(a).width();
    field->setText("a much longer name for this space");
    ASSERT_TRUE(f.waitFor([&] { return f.bar->itemFrames().value(a).width() > narrow + 100; }));
    // The next tab moves along.
    const QRectF grown = f.bar->itemFrames().value(a);
    EXPECT_GE(f.bar->itemFrames().value(b).x(), grown.x() + grown.width());
    // The tab grows with the name, but the field inside it stops at maximumFieldWidth, however
    // long the text is.
    EXPECT_LE(f.bar->tab(a)->nameView()->field()->width(), SpaceNameView::maximumFieldWidth);
}

}  // namespace
