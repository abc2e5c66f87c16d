#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"

#include <QList>
#include <QUuid>

#include <functional>

class QMenu;
class QWidget;

// The context menu of a card: Paste, Paste as Plain Text, Copy, Delete and
// Add to Space. What each item does is the host's: it passes callbacks.
class CardContextMenu {
public:
    struct Actions {
        std::function<void()> paste;
        std::function<void()> pasteAsPlainText;
        std::function<void()> copy;
        std::function<void()> onDelete;
        std::function<void(const QUuid& spaceId)> moveToSpace;
        std::function<void()> createSpaceAndMove;
    };

    // Builds the menu for a clip and the spaces in their listed order. Texts
    // follow the interface language at the time of the call.
    static QMenu* build(const ClipRecord& clipRecord, const QList<ClipSpace>& spaces, const Actions& actions,
                        QWidget* parent = nullptr);

    // Whether the clip has a plain-text form to paste (image clips do not).
    static bool canPasteAsPlainText(const ClipRecord& clipRecord);
};
