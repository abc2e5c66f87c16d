#pragma once

#include "Platform/Tray/TrayPanelLook.h"

#include <QObject>

// The panel that holds the tray, as far as its look goes: the ink its host
// asks for and the colours it shows around the tray item, followed while the
// program runs (the host changes its colours, another tray takes over, the
// item is moved or taken into a tray, the panel repaints in other colours, a
// window that lay over it goes).
class TrayPanel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TrayPanel() override;

    virtual TrayPanelLook look() const = 0;

Q_SIGNALS:
    // Told from the event loop after look() changed.
    void lookChanged();
};
