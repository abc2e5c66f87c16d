#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class PermissionFlowController;
class PermissionFlowPanelView;

// The guided flow's floating window: frameless, always on top, never takes
// the keyboard. It docks under the settings window, right of its sidebar,
// inside the screen's free area, and on its first appearance flies there
// from where the flow began along an upward curve while it grows.
class FloatingDropPanel : public QWidget {
    Q_OBJECT

public:
    explicit FloatingDropPanel(PermissionFlowController* controller);
    ~FloatingDropPanel() override;

    static constexpr int initialPanelWidth = 420;
    static constexpr int sidebarWidth = 230;
    static constexpr int screenInset = 12;
    static constexpr int minimumPanelHeight = 96;
    static constexpr double animationDuration = 0.72;
    static constexpr double animationResponse = 0.72;
    static constexpr double initialAlpha = 0.9;
    static constexpr double minimumLaunchScale = 0.58;

    void show(const QRect& rect);
    void present(const QRect& source, const QRect& settingsFrame);
    void snap(const QRect& settingsFrame);
    void updateLocaleIdentifier(const std::optional<QString>& identifier);
    void orderFront();
    // While a card is dragged out, the panel lets clicks and the drop through
    // to the windows under it, turns 0.72 opaque and goes behind the other
    // windows; afterwards it is whole and in front again.
    void setDragging(bool dragging);

    bool isAnimatingLaunch() const { return isAnimatingLaunch_; }
    QRect launchToFrame() const { return launchToFrame_; }
    std::optional<QString> localeIdentifier() const { return localeIdentifier_; }
    PermissionFlowPanelView* view() const { return view_; }

    // Content height for a width: the view's height for it, at least 96.
    int fittedHeight(int width) const;

    // Where the panel docks for a settings window frame, given the free area
    // of its screen and the content height for a width.
    static QRect targetFrame(const QRect& settingsFrame, const QRect& visibleArea,
                             const std::function<int(int)>& heightForWidth);
    // A critically damped spring of response 0.72 s, held to 0...1.
    static double launchProgress(double seconds);
    // The frame between a and b at progress p along an upward arc.
    static QRect curvedFrame(const QRect& a, const QRect& b, double p);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QRect visibleAreaFor(const QRect& settingsFrame) const;
    void stepLaunchAnimation();
    void stopLaunch();

    QPointer<PermissionFlowController> controller_;
    PermissionFlowPanelView* view_ = nullptr;
    QTimer launchTimer_;
    QElapsedTimer launchClock_;
    QRect launchFromFrame_;
    QRect launchToFrame_;
    bool isAnimatingLaunch_ = false;
    std::optional<QString> localeIdentifier_;
};
