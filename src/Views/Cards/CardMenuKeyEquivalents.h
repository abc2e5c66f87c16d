#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QMenu;

// Makes the keys a card's menu shows beside its items work while the menu is
// open. Qt draws an item's shortcut but does not run it from an open context
// menu (the menu takes every key, and Control+Return would choose the
// highlighted item instead). A key that matches an item's shortcut chooses
// that item and closes the menu; Return and Enter without a modifier still
// choose the highlighted item when one is highlighted. The menu's submenus
// answer the same keys. The key of a disabled item does nothing.
class CardMenuKeyEquivalents : public QObject {
    Q_OBJECT
public:
    // Installs the keys on the menu and on its submenus as they are now.
    static void install(QMenu* menu);

    // The item of the menu or its submenus whose shortcut the key is, or none.
    // Return and the keypad's Enter count as one key.
    static QAction* actionForKey(QMenu* menu, const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CardMenuKeyEquivalents(QMenu* menu);

    QPointer<QMenu> menu_;
};
