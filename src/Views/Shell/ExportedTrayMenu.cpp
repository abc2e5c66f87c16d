#include "Views/Shell/ExportedTrayMenu.h"

#include <QAction>
#include <QVariantList>

#include <memory>

namespace {
// What a menu shows, entry by entry.
QList<QVariantList> entriesOf(const QMenu& menu) {
    QList<QVariantList> entries;
    for (const QAction* action : menu.actions()) {
        entries.append({action->isSeparator(), action->text(), action->shortcut().toString(QKeySequence::PortableText),
                        action->objectName(), action->isEnabled(), action->isVisible(), action->isCheckable(),
                        action->isChecked(), action->menu() != nullptr});
    }
    return entries;
}
}  // namespace

ExportedTrayMenu::ExportedTrayMenu(std::function<QMenu*()> build, QObject* parent)
    : QObject(parent), build_(std::move(build)), menu_(build_()) {
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        refresh();
        Q_EMIT opened();
    });
}

ExportedTrayMenu::~ExportedTrayMenu() {
    // Qt deletes the exported entry of an action only when the action leaves
    // the menu, not when the menu goes: take them out first.
    if (menu_) {
        menu_->clear();
    }
    delete menu_;
}

void ExportedTrayMenu::refresh() {
    const std::unique_ptr<QMenu> fresh(build_());
    if (entriesOf(*fresh) == entriesOf(*menu_)) {
        return;
    }
    menu_->clear();
    const QList<QAction*> actions = fresh->actions();
    for (QAction* action : actions) {
        fresh->removeAction(action);
        action->setParent(menu_);
        menu_->addAction(action);
    }
}
