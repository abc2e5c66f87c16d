/*
 * Runs a menu item when its shortcut key is pressed while the menu is open. One event filter
 * serves the root menu and its submenus; it looks each key press up across the whole tree, closes
 * the open menus and then triggers the item. Keys without a match pass through to Qt's own
 * handling.
 */
#include "Views/Cards/CardMenuKeyEquivalents.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

namespace {

// The keypad modifier is left out on purpose: the keypad's Enter carries it and would otherwise
// never match a shortcut set with Return.
constexpr Qt::KeyboardModifiers kCompared =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

int normalisedKey(int key) { return key == Qt::Key_Enter ? Qt::Key_Return : key; }

bool isReturn(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Breadth first, with the root at the front. The list grows while it is being walked, and the
// contains() check keeps a submenu reachable by two ways from being listed twice.
QList<QMenu*> menuTree(QMenu* menu) {
    QList<QMenu*> menus{menu};
    for (qsizetype i = 0; i < menus.size(); ++i) {
        for (QAction* action : menus[i]->actions()) {
            if (QMenu* sub = action->menu(); sub && !menus.contains(sub)) {
                menus.append(sub);
            }
        }
    }
    return menus;
}

}  // namespace

// The menu is the filter's parent, so the filter is deleted together with it.
CardMenuKeyEquivalents::CardMenuKeyEquivalents(QMenu* menu) : QObject(menu), menu_(menu) {}

void CardMenuKeyEquivalents::install(QMenu* menu) {
    if (!menu) {
        return;
    }
    auto* filter = new CardMenuKeyEquivalents(menu);
    for (QMenu* each : menuTree(menu)) {
        each->installEventFilter(filter);
    }
}

QAction* CardMenuKeyEquivalents::actionForKey(QMenu* menu, const QKeyEvent* event) {
    if (!menu || !event) {
        return nullptr;
    }
    const int key = normalisedKey(event->key());
    const Qt::KeyboardModifiers modifiers = event->modifiers() & kCompared;
    for (QMenu* each : menuTree(menu)) {
        for (QAction* action : each->actions()) {
            if (action->isSeparator() || action->menu() || !action->isVisible()) {
                continue;
            }
            const QKeySequence shortcut = action->shortcut();
            // Items without a shortcut and sequences of several keys are skipped, as one key press
            // cannot match them.
            if (shortcut.count() != 1) {
                continue;
            }
            const QKeyCombination combination = shortcut[0];
            if (normalisedKey(combination.key()) == key && (combination.keyboardModifiers() & kCompared) == modifiers) {
                // The first match in tree order wins, even if it is disabled; eventFilter() needs
                // to see a disabled item to swallow its key.
                return action;
            }
        }
    }
    return nullptr;
}

bool CardMenuKeyEquivalents::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !menu_) {
        return false;
    }
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    QAction* action = actionForKey(menu_, keyEvent);
    if (!action) {
        return false;
    }
    // Return on a highlighted item chooses that item, as in every menu.
    auto* receiver = qobject_cast<QMenu*>(watched);
    if (isReturn(keyEvent->key()) && !(keyEvent->modifiers() & kCompared) && receiver && receiver->activeAction()) {
        return false;
    }
    if (!action->isEnabled()) {
        return true;  // nothing to do, and no other item is chosen in its place
    }
    // Close the menus first: what the item does (a paste) may hide the panel
    // the menu came from and hand the keyboard to another application.
    const QList<QMenu*> menus = menuTree(menu_);
    // Closes from the innermost popup outwards and stops at one that is not part of this menu. The
    // count caps the loop at one pass per menu, even if a popup refuses to close.
    for (qsizetype open = menus.size(); open > 0; --open) {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup || !menus.contains(popup)) {
            break;
        }
        popup->close();
    }
    QPointer<QAction> guarded(action);
    if (guarded) {
        guarded->trigger();
    }
    return true;
}
