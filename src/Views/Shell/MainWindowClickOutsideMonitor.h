#pragma once

#include <QObject>
#include <QPoint>

#include <functional>
#include <QPointer>

#include <memory>

#include "Platform/ClickOutside/GlobalMouseDownMonitor.h"
class MainWindowManager;

// Hides the main panel, with animation, when a mouse button is pressed
// anywhere outside it: in another application, on the desktop or in another
// window of this application. Presses into the panel, into a popover of the
// panel or on our own tray item (whose clicks show the panel or open its
// menu) leave it open. Wheel turns are not presses. The desktop-wide
// monitor listens only while the panel is shown.
class MainWindowClickOutsideMonitor : public QObject {
    Q_OBJECT
public:
    // Uses the X11 monitor under xcb; tests hand in a fake.
    explicit MainWindowClickOutsideMonitor(QObject* parent = nullptr);
    explicit MainWindowClickOutsideMonitor(std::unique_ptr<GlobalMouseDownMonitor> global, QObject* parent = nullptr);
    ~MainWindowClickOutsideMonitor() override;

    void start();
    void stop();

    bool isGlobalMonitorInstalled() const;
    bool isLocalMonitorInstalled() const { return localInstalled_; }

    QPointer<MainWindowManager> mainWindowManager;

    // The pointer position the handler reads (tests may override it).
    std::function<QPoint()> pointerPosition;
    // Whether a desktop point lies on our own tray item (tests may override it).
    std::function<bool(const QPoint&)> isOnOwnTrayItem;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleOutsideClick(quint64 timestamp);
    bool isMouseInPopoverWindow(const QPoint& screenPoint) const;
    void installGlobal();
    bool isPanelVisible() const;
    void followPanel();

    std::unique_ptr<GlobalMouseDownMonitor> global_;
    QPointer<MainWindowManager> followedManager_;
    bool started_ = false;
    bool localInstalled_ = false;
    quint64 lastHandledTimestamp_ = 0;
};
