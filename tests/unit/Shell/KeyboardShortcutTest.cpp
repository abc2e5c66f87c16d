/*
 * Checks how a shortcut's text is split into a key and modifiers, how that is compared with key
 * presses, and which presses reach the callbacks registered with onShortcut. The parsing and
 * matching tests need no window: they build values and events and compare the results. The
 * listener tests share a fixture with Esc registered on a panel and ArrowRight on a list inside
 * it, send presses through QApplication and count the callbacks. The target window, the keyboard
 * focus and the popovers recorded in AppState decide whether a callback runs.
 */
#include "States/AppState.h"
#include "Views/Components/KeyboardShortcut.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QKeyEvent key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { return QKeyEvent(QEvent::KeyPress, k, m); }

TEST(KeyboardShortcut, ParsesModifierSymbolsAnywhere) {
    const KeyboardShortcut find = KeyboardShortcut::parse(QStringLiteral("⌘F"));
    EXPECT_EQ(find.key, QStringLiteral("F"));
    EXPECT_EQ(find.modifiers, Qt::ControlModifier);
    // Neither the order of the symbols nor blanks around the letter may matter: the space before K
    // and the tab after it both go.
    const KeyboardShortcut a = KeyboardShortcut::parse(QStringLiteral("⇧⌘ K"));
    const KeyboardShortcut b = KeyboardShortcut::parse(QStringLiteral("⌘⇧K\t"));
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.modifiers, b.modifiers);
    EXPECT_EQ(a.modifiers, Qt::ControlModifier | Qt::ShiftModifier);
    // A modifier spelled out as a word is not taken apart; the whole text stays in the key.
    EXPECT_EQ(KeyboardShortcut::parse(QStringLiteral("Cmd+F")).key, QStringLiteral("Cmd+F"));
}

struct MatchCase {
    const char* combo;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool matches;
};

TEST(KeyboardShortcut, MatchesKeysByName) {
    // Names are not symmetric: Enter takes both the main and the keypad key, Return only the main
    // one, and Delete takes Backspace while Backspace does not take Delete. The keypad modifier
    // does not spoil a match, but an extra Control or Shift does.
    const MatchCase cases[] = {
        {"Esc", Qt::Key_Escape, Qt::NoModifier, true},
        {"Esc", Qt::Key_Escape, Qt::ControlModifier, false},
        {"Enter", Qt::Key_Return, Qt::NoModifier, true},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Return", Qt::Key_Return, Qt::NoModifier, true},
        {"Return", Qt::Key_Enter, Qt::KeypadModifier, false},
        {"ArrowRight", Qt::Key_Right, Qt::KeypadModifier, true},
        {"Delete", Qt::Key_Backspace, Qt::NoModifier, true},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, true},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, true},
        {"Delete", Qt::Key_Delete, Qt::KeypadModifier, true},
        {"Backspace", Qt::Key_Delete, Qt::NoModifier, false},
        {"Delete", Qt::Key_Delete, Qt::ShiftModifier, false},
        {"Space", Qt::Key_Space, Qt::NoModifier, true},
        {"⌘F", Qt::Key_F, Qt::ControlModifier, true},
        {"⌘F", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"⌘,", Qt::Key_Comma, Qt::ControlModifier, true},
        {"f", Qt::Key_F, Qt::NoModifier, true},
    };
    for (const MatchCase& c : cases) {
        const QKeyEvent event = key(c.key, c.modifiers);
        EXPECT_EQ(KeyboardShortcut::parse(QString::fromUtf8(c.combo)).matches(&event), c.matches) << c.combo;
    }
}

// The state is declared first and so destroyed last, after the widgets whose shortcuts were given
// its address. The field and the list belong to the panel, which deletes them.
struct ListenerFixture : ::testing::Test {
    AppState state;
    QWidget panel;
    QLineEdit* field = new QLineEdit(&panel);
    QWidget* list = new QWidget(&panel);
    QWidget otherWindow;
    int escapes = 0;
    int rights = 0;

    void SetUp() override {
        onShortcut(&panel, QStringLiteral("Esc"), [this] { ++escapes; }, &state);
        onShortcut(list, QStringLiteral("ArrowRight"), [this] { ++rights; }, &state);
        panel.show();
        otherWindow.show();
    }

    bool send(QWidget* target, int k) {
        QKeyEvent event = key(k);
        // A new event counts as accepted, so the flag is cleared to let the result tell whether a
        // handler took the key. sendEvent returns after the handlers have run, so the counters can
        // be read at once.
        event.setAccepted(false);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
};

TEST_F(ListenerFixture, ShortcutsActOnKeysAimedAtThePanelOnly) {
    send(list, Qt::Key_Escape);  // the enclosing view's shortcut reaches the inner view too
    send(list, Qt::Key_Right);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(rights, 1);
    // A key typed in another window of the application is left alone.
    send(&otherWindow, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
}

TEST_F(ListenerFixture, TextEditingKeepsKeysUnlessADetailPopoverIsOpen) {
    field->setFocus();
    QApplication::setActiveWindow(&panel);
    if (QApplication::focusWidget() != field) {
        GTEST_SKIP() << "no keyboard focus on this platform";
    }
    send(field, Qt::Key_Right);
    EXPECT_EQ(rights, 0);
    ClipRecord record = ClipRecord::create(ClipRecordType::text);
    state.showDetailPopover(record);
    // The same key in the same field now counts, although the shortcut sits on the list beside it.
    send(field, Qt::Key_Right);
    EXPECT_EQ(rights, 1);
    send(field, Qt::Key_Escape);  // not an arrow key: the field keeps it
    EXPECT_EQ(escapes, 0);
}

TEST_F(ListenerFixture, NothingActsWhileTheActionsPopoverIsOpen) {
    // A random id will do: that one is set is enough to hold both shortcuts back.
    state.setActionsPopoverClipRecordID(QUuid::createUuid());
    send(list, Qt::Key_Escape);
    send(list, Qt::Key_Right);
    EXPECT_EQ(escapes + rights, 0);
}

}  // namespace

namespace {

TEST_F(ListenerFixture, AMenuOpenedFromThePanelKeepsItsKeys) {
    // A QMenu is a window of its own even with the list as its parent, so being a descendant of
    // the panel must not be enough for its keys to count.
    QMenu menu(list);  // a card's context menu, say
    menu.addAction(QStringLiteral("Paste"));
    send(&menu, Qt::Key_Escape);
    send(&menu, Qt::Key_Right);
    EXPECT_EQ(escapes + rights, 0);
    // Keys of the panel itself still act.
    send(list, Qt::Key_Right);
    EXPECT_EQ(rights, 1);
}

}  // namespace
