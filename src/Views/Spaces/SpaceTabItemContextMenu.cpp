/*
 * Builds the menu for a tab and carries out its destructive choices. make() branches on the space
 * id: the History tab gets a menu with one entry, other spaces get the rest. Erasing and deleting
 * go to the stores from here, while renaming and choosing an emoji are handed back to the caller
 * through callbacks.
 */
#include "Views/Spaces/SpaceTabItemContextMenu.h"

#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Store/ClipSpaceStorageService.h"
#include "Views/Spaces/SpaceStoreAccess.h"
#include "States/AppState.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Images/SymbolImages.h"

#include <QMenu>
#include <QPointer>

namespace SpaceTabItemContextMenu {

// The selection moves to History even if there is no store to delete from; a different selected
// space is left as it is.
void deleteSpace(const ClipSpace& space, AppState* appState) {
    const QUuid id = space.id;
    if (ClipSpaceStorageService* store = SpaceStoreAccess::spaces()) {
        store->deleteSpace(id);
    }
    if (appState && appState->selectedClipSpace().id == id) {
        appState->setSelectedClipSpace(historyClipSpace());
        appState->exitSearchMode();
    }
}

void eraseHistory() {
    if (ClipRecordStorageService* store = SpaceStoreAccess::clips()) {
        store->eraseHistory();
    }
}

// The caller shows the menu and settles its lifetime; without further steps it lives as long as
// parent. An empty callback leaves its entry without effect.
QMenu* make(const ClipSpace& space, AppState* appState, std::function<void()> onRename,
            std::function<void()> onChooseEmoji, QWidget* parent) {
    L10n& l10n = L10n::shared();
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("SpaceTabItemContextMenu"));
    if (space.id == historyClipSpaceID()) {
        QAction* erase = menu->addAction(l10n.text(QStringLiteral("menu.erase_history")));
        erase->setObjectName(QStringLiteral("eraseHistory"));
        QObject::connect(erase, &QAction::triggered, menu, [] { eraseHistory(); });
        return menu;
    }
    menu->addSeparator();
    QAction* rename = menu->addAction(l10n.text(QStringLiteral("menu.rename")));
    rename->setObjectName(QStringLiteral("rename"));
    QObject::connect(rename, &QAction::triggered, menu, [onRename] {
        if (onRename) onRename();
    });
    QAction* emoji = menu->addAction(l10n.text(QStringLiteral("menu.change_emoji")));
    emoji->setObjectName(QStringLiteral("changeEmoji"));
    QObject::connect(emoji, &QAction::triggered, menu, [onChooseEmoji] {
        if (onChooseEmoji) onChooseEmoji();
    });
    menu->addSeparator();
    // Destructive: drawn with a red bin.
    QAction* remove = menu->addAction(
        QIcon(QPixmap::fromImage(SymbolImages::image(QStringLiteral("trash"), 14, QColor(0xE5, 0x39, 0x35)))),
        l10n.text(QStringLiteral("menu.delete")));
    remove->setObjectName(QStringLiteral("delete"));
    remove->setProperty("destructive", true);
    QPointer<AppState> state(appState);
    // The handler runs after make() has returned, so it copies the space rather than keeping the
    // reference, and the guarded pointer reads as null once the AppState is gone.
    QObject::connect(remove, &QAction::triggered, menu, [space, state] { deleteSpace(space, state); });
    return menu;
}

}  // namespace SpaceTabItemContextMenu
