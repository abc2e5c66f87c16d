#pragma once

#include "Platform/ClickOutside/GlobalMouseDownMonitor.h"

#include <QAbstractNativeEventFilter>

struct xcb_connection_t;

// XInput 2 raw button presses selected on the root window: every press of
// every pointer, whichever window it goes to.
class X11GlobalMouseDownMonitor : public GlobalMouseDownMonitor, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11GlobalMouseDownMonitor(QObject* parent = nullptr);
    ~X11GlobalMouseDownMonitor() override;

    static bool isAvailable();

    bool install() override;
    void remove() override;
    bool isInstalled() const override { return installed_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Button numbers 4 to 7 are the wheel; they are not presses.
    static Qt::MouseButton buttonForNumber(uint32_t number);

private:
    bool select(bool on);

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint8_t xinputOpcode_ = 0;
    bool installed_ = false;
};
