/*
 * Stores the new look before emitting lookChanged(), so slots read the new value.
 */
#include "Platform/Tray/InMemoryTrayPanel.h"

void InMemoryTrayPanel::setLook(const TrayPanelLook& look) {
    if (look == look_) {
        return;
    }
    look_ = look;
    Q_EMIT lookChanged();
}
