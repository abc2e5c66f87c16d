#pragma once

#include "Platform/Workspace/RunningApplication.h"

#include <QList>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <optional>

// The main panel's window: a frameless, always-on-top window that takes the
// keyboard without taking the active-window status from the user's
// application, stays off the taskbar and can refuse the keyboard during a
// paste. It remembers the application that was frontmost when it was shown
// (the paste target) and the one frontmost when a paste began.
class NonactivatingPanel : public QWidget {
    Q_OBJECT
public:
    explicit NonactivatingPanel(QWidget* parent = nullptr);
    ~NonactivatingPanel() override;

    bool allowsKeyWindow() const { return allowsKeyWindow_; }
    void setAllowsKeyWindow(bool allows) { allowsKeyWindow_ = allows; }
    const std::optional<RunningApplication>& previousActiveAppBeforeShow() const { return previousActiveAppBeforeShow_; }
    const std::optional<RunningApplication>& previousActiveAppBeforePaste() const { return previousActiveAppBeforePaste_; }

    bool canBecomeKey() const { return allowsKeyWindow_; }
    bool canBecomeMain() const { return false; }

    void recordActiveAppAndEnableKeyWindow();
    void disableKeyWindowForPaste();
    void focusOnPasteTargetApp();
    std::optional<RunningApplication> getPasteTargetApp() const { return previousActiveAppBeforeShow_; }
    void restoreKeyWindowAfterPaste();

    // Brings the panel to the front and, when it may, gives it the keyboard.
    void orderFrontAndMakeKey();
    // Takes the panel off screen and hands the keyboard back to the window
    // that had it before the panel took it, as long as the keyboard is still
    // the panel's or nobody's: never from a window that took it meanwhile.
    void orderOut();
    // Whether the panel holds the keyboard focus.
    bool isKeyWindow() const;

    // Whether a compositing manager runs on the panel's X screen.
    static bool isCompositing();
    // Whether the panel is drawn see-through (a compositor runs) rather than
    // opaque and shaped to its outline; follows the compositor.
    bool usesTranslucency() const { return translucent_; }
    // The panel's rounded outline for a window of this size.
    static QRegion outline(const QSize& size);
    // The rectangles, in window coordinates, of the rounded outline of a
    // panel of this size: where a compositor is asked to blur behind it.
    static QList<QRect> blurRegion(const QSize& size);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateMask();
    void requestBlurBehind();

    bool allowsKeyWindow_ = true;
    std::optional<RunningApplication> previousActiveAppBeforeShow_;
    std::optional<RunningApplication> previousActiveAppBeforePaste_;
    quint32 focusBeforeShow_ = 0;
    bool translucent_ = false;
};
