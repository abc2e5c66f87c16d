#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

// The keyboard of the actions panel: an application-wide key filter that sees every
// key press before the focused control. Up and Down move the selection, Return (or
// keypad Enter) submits, Control+Return saves and submits, Escape cancels; every
// other key passes on to the search field unchanged. It acts only while enabled and
// while its view is shown in a window; it is removed when the monitor is destroyed.
class ActionsPanelKeyMonitor : public QObject {
    Q_OBJECT

public:
    explicit ActionsPanelKeyMonitor(QWidget *view);
    ~ActionsPanelKeyMonitor() override;

    bool isEnabled = false;
    std::function<void(int)> onMove;
    std::function<void()> onSubmit;
    std::function<void()> onSaveAndSubmit;
    std::function<void()> onCancel;

    // Whether the key is one this monitor takes (and then swallows) when active.
    static bool isHandledKey(const QKeyEvent &event);
    static bool isCommandReturn(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isActive() const;
    bool handle(const QKeyEvent &event);

    QPointer<QWidget> view;
};
