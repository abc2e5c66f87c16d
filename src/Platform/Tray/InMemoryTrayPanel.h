#pragma once

#include "Platform/Tray/TrayPanel.h"

// A panel whose look the test sets.
class InMemoryTrayPanel : public TrayPanel {
    Q_OBJECT
public:
    using TrayPanel::TrayPanel;

    TrayPanelLook look() const override { return look_; }
    // Tells of the change, as the desktop would, when the look differs.
    void setLook(const TrayPanelLook& look);

private:
    TrayPanelLook look_;
};
