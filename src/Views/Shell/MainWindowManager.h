#pragma once

#include "Views/Shell/MainWindowFrame.h"
#include "Services/Paste/PasteFocusHandOff.h"
#include "Storage/Settings/PanelDockEdge.h"
#include "Utils/Notifications/NotificationObserverToken.h"
#include "Views/Panel/NonactivatingPanel.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class CatCompanionWindowManager;
class ClipRecordQueries;
class UsageStatsStorageService;
#include <QAbstractAnimation>
class QAction;
class QKeyEvent;
class QScreen;
#include <QTimer>

// Identifies one of the panel's own shortcuts.
enum class MainWindowShortcutCommand { nextSpace, previousSpace };

// Owns the one docked main panel: creates it, frames it for the docking edge,
// shows and hides it with a slide and fade of its content, follows the
// docking-edge setting, hands the keyboard back around a paste and gets out
// of the way when a card is dragged out of it.
class MainWindowManager : public QObject, public PasteFocusHandOff {
    Q_OBJECT
public:
    // Builds the panel's content (its root view). The default shows the backdrop.
    using RootViewFactory = std::function<QWidget*(MainWindowManager& manager)>;

    MainWindowManager(std::shared_ptr<ClipRecordQueries> modelContext, AppState* appState,
                      QObject* parent = nullptr);
    ~MainWindowManager() override;

    static void setRootViewFactory(RootViewFactory factory);

    void createIfNeeded();
    // `raises` false keeps the panel where it stands among the windows when
    // it is still on screen, below a menu that opened over it.
    void show(bool animated, bool raises = true);
    void hide(bool animated, bool hidesActionsPopover);

    bool isMainWindowVisible() const { return isMainWindowVisible_; }
    NonactivatingPanel* window() const { return window_; }
    QWidget* contentContainer() const { return contentContainer_; }
    // The panel's content, the view that slides.
    QWidget* contentView() const;
    AppState* appState() const { return appState_; }
    const std::shared_ptr<ClipRecordQueries>& modelContext() const { return modelContext_; }
    PanelDockEdge panelDockEdge() const { return panelDockEdge_; }
    bool isAnimating() const;
    // Whether a hide is still sliding the panel out (it still counts as visible).
    bool isSlidingOut() const { return slidingOut_ && isAnimating(); }
    // The screen the panel stands on while it is shown (also while it slides
    // out); none while it is hidden.
    QScreen* shownScreen() const;

    // Cards across a horizontally docked panel on the screen the panel is
    // placed on (the primary screen before it is placed anywhere).
    static int getHorizontalCardCount();
    // Cards across for a screen width, at most five.
    static int horizontalCardCount(double screenWidth);
    // Cards across on a screen with these full and available frames: as many
    // as the width allows, fewer when the panel would be wider than the
    // available area.
    static int cardsAcross(const QRect& full, const QRect& visible);
    static int horizontalPanelWidth(int cardsAcross);
    // The panel frame for an edge, from the screen's full and visible frames;
    // never larger than the visible frame.
    static QRect windowRect(PanelDockEdge edge, const QRect& full, const QRect& visible);
    QRect getWindowRect(QScreen* screen) const;

    // Paste focus hand-off.
    std::optional<RunningApplication> previousActiveAppBeforeShow() const override;
    void disableKeyWindowForPaste() override;
    void hideForPaste() override { hide(false, true); }
    void focusOnPasteTargetApp() override;
    void restoreKeyWindowAfterPaste() override;

    // Linked by the service container; held weakly.
    std::weak_ptr<UsageStatsStorageService> usageStatsStorageService;
    QPointer<CatCompanionWindowManager> catCompanionWindowManager;

    // Drag-out monitoring, started by a card when a drag of a clip begins.
    void beginClipRecordDragMonitoring();
    bool isClipRecordDragMonitoring() const { return clipRecordDragMonitorTimer_ != nullptr; }
    static constexpr int clipRecordDragMonitorIntervalMs = 50;
    static constexpr int staleDragCheckDelayMs = 11000;

    // The panel's own next/previous-space shortcuts.
    void installOrUpdateMainMenu();
    void installMainWindowShortcutMonitor();
    QMenu* hiddenMenu() const { return hiddenMenu_; }
    static std::optional<MainWindowShortcutCommand> matching(const QKeyEvent* event);

    static constexpr double edgeMargin = MainWindowFrame::edgeMargin;
    static constexpr int showDurationMs = 220;
    static constexpr int hideDurationMs = 200;

Q_SIGNALS:
    // After a hide has taken the panel off screen.
    void panelOrderedOut();
    // After show() has put the panel on screen (before its animation runs).
    void panelShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupDefaultsObserver();
    QScreen* mainScreen() const;
    QScreen* screenForShow() const;
    void applyFrame(QScreen* screen);
    QPoint offEdgePoint() const;
    void stopRunningAnimation();
    void finishHide();
    void refreshTaskbarEntry();
    void stopClipRecordDragMonitoring();
    void handleClipRecordDragTick();
    void performSpaceShortcut(MainWindowShortcutCommand command, const QString& source);
    bool isAimedAtPanel(QObject* watched) const;

    std::shared_ptr<ClipRecordQueries> modelContext_;
    AppState* appState_;
    PanelDockEdge panelDockEdge_;
    NotificationObserverToken defaultsObserver_;
    QTimer* clipRecordDragMonitorTimer_ = nullptr;
    bool isMainWindowVisible_ = false;
    QPointer<NonactivatingPanel> window_;
    QPointer<QWidget> contentContainer_;
    QPointer<QAbstractAnimation> animation_;
    quint64 showGeneration_ = 0;
    bool slidingOut_ = false;
    bool shortcutMonitorInstalled_ = false;
    QPointer<QMenu> hiddenMenu_;
};
