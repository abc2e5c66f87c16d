/*
 * Builds a card's context menu from a clip, the list of spaces and the host's callbacks. Each item
 * is made with a tinted symbol and a localized text, then wired to its callback if there is one.
 * The shortcuts set here are made to work in the open menu by CardMenuKeyEquivalents, which is
 * installed once the menu and its submenu are complete.
 */
#include "Views/Cards/CardContextMenu.h"

#include "Services/Paste/PasteService.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/Cards/CardMenuKeyEquivalents.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPalette>
#include <QPixmap>

namespace {

// The tint is taken from the palette when the icon is made, so an existing menu does not follow a
// later palette change. Without an application object it falls back to black.
QIcon symbol(const QString& name) {
    const QColor tint = qGuiApp ? qGuiApp->palette().color(QPalette::WindowText) : QColor(Qt::black);
    return QIcon(QPixmap::fromImage(SymbolImages::image(name, 16, tint)));
}

// An empty callback leaves the item visible but unconnected, since calling an empty std::function
// would throw. The lambda holds its own copy of the callback, so the caller's Actions may go away
// before the item is chosen.
void connectCallback(QAction* action, const std::function<void()>& callback) {
    if (callback) {
        QObject::connect(action, &QAction::triggered, action, [callback] { callback(); });
    }
}

}  // namespace

bool CardContextMenu::canPasteAsPlainText(const ClipRecord& clipRecord) {
    return PasteService::plainTextContent(clipRecord).has_value();
}

QMenu* CardContextMenu::build(const ClipRecord& clipRecord, const QList<ClipSpace>& spaces, const Actions& actions,
                              QWidget* parent) {
    const L10n& l10n = L10n::shared();
    // With a parent, the menu is deleted along with it; without one, the caller owns the menu.
    auto* menu = new QMenu(parent);

    QAction* paste = menu->addAction(symbol(QStringLiteral("document.on.clipboard")), l10n[QStringLiteral("menu.paste")]);
    paste->setShortcut(QKeySequence(Qt::Key_Return));
    connectCallback(paste, actions.paste);

    QAction* plain = menu->addAction(symbol(QStringLiteral("text.justify.left")),
                                     l10n[QStringLiteral("menu.paste_as_plain_text")]);
    plain->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    plain->setEnabled(canPasteAsPlainText(clipRecord));
    connectCallback(plain, actions.pasteAsPlainText);

    QAction* copy = menu->addAction(symbol(QStringLiteral("document.on.document")), l10n[QStringLiteral("menu.copy")]);
    connectCallback(copy, actions.copy);

    menu->addSeparator();
    QAction* remove = menu->addAction(symbol(QStringLiteral("trash")), l10n[QStringLiteral("menu.delete")]);
    remove->setShortcut(QKeySequence(Qt::Key_Backspace));
    remove->setProperty("destructive", true);
    connectCallback(remove, actions.onDelete);

    menu->addSeparator();
    QMenu* spacesMenu = menu->addMenu(symbol(QStringLiteral("circle.hexagonpath")), l10n[QStringLiteral("menu.add_to_space")]);
    for (const ClipSpace& space : spaces) {
        // The clip's present space is only marked with a check; its item stays enabled and still
        // calls moveToSpace.
        const bool current = clipRecord.space && *clipRecord.space == space.id;
        QAction* item = spacesMenu->addAction(space.icon + u' ' + space.name);
        if (current) {
            item->setIcon(symbol(QStringLiteral("checkmark")));
        }
        item->setData(space.id);
        if (actions.moveToSpace) {
            // Copies for the lambda: the loop's reference and the caller's Actions may be gone by
            // the time the item is triggered.
            const QUuid id = space.id;
            const auto move = actions.moveToSpace;
            QObject::connect(item, &QAction::triggered, item, [move, id] { move(id); });
        }
    }
    spacesMenu->addSeparator();
    QAction* newSpace = spacesMenu->addAction(symbol(QStringLiteral("plus")), l10n[QStringLiteral("menu.new_space")]);
    connectCallback(newSpace, actions.createSpaceAndMove);
    // Has to come last, because it walks the menu tree as it stands and would miss a submenu added
    // afterwards.
    CardMenuKeyEquivalents::install(menu);
    return menu;
}
