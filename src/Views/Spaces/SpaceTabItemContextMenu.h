#pragma once

#include "Models/ClipSpace.h"

#include <functional>

class AppState;
class QMenu;
class QWidget;

// The context menu of a tab. History: Erase History. A space: Rename, Change
// Emoji and the destructive Delete. Neither erasing nor deleting asks first.
namespace SpaceTabItemContextMenu {

QMenu* make(const ClipSpace& space, AppState* appState, std::function<void()> onRename,
            std::function<void()> onChooseEmoji, QWidget* parent);

// Delete: the store deletes the space; when it was the selected one, History
// is selected and search ends at once, before the store has answered.
void deleteSpace(const ClipSpace& space, AppState* appState);
void eraseHistory();

}  // namespace SpaceTabItemContextMenu
