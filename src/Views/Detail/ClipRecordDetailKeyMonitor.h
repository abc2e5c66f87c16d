#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Closes the open detail popover on Space. It watches every key press of the
// application while it lives (the popover never has the keyboard: the panel
// keeps it). A press acts when the monitor is enabled, its view is on screen,
// and the key is Space without Shift, Control, Alt or Meta (Caps Lock and the
// keypad do not matter). A press it acts on is consumed, so the list's own
// Space (which opens the popover) cannot reopen it in the same press; held
// Space repeats are swallowed while the popover is open.
class ClipRecordDetailKeyMonitor : public QObject {
    Q_OBJECT
public:
    ClipRecordDetailKeyMonitor(QWidget* view, std::function<bool()> isEnabled, std::function<void()> onSpace);
    ~ClipRecordDetailKeyMonitor() override;

    bool isInstalled() const { return installed_; }
    static bool isPlainSpace(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> view_;
    std::function<bool()> isEnabled_;
    std::function<void()> onSpace_;
    bool installed_ = false;
};
