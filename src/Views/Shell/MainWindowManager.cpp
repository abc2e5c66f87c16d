/*
 * Owns the docked panel window: builds it, places it on a screen, slides its content in and out,
 * and turns key presses into space changes. The window itself does not travel; the content moves
 * inside a clipping container and the window is ordered out once the slide has ended. show() and
 * hide() share one running animation and a generation number, which lets a later show cancel a
 * hide under way. panelShown and panelOrderedOut tell listeners such as the click-outside monitor
 * when the panel comes and goes. A timer watches drags that leave the panel, and an event filter
 * handles resizing and shortcuts.
 */
#include "Views/Shell/MainWindowManager.h"

#include "Platform/ClickOutside/PointerState.h"
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Platform/Windows/DisplayServer.h"
#include "Views/Cat/CatCompanionWindowManager.h"
#include "Views/Shell/TaskbarVisibilityService.h"
#include "Views/Shell/MainWindowFrame.h"
#include "Views/Shell/PanelEasingCurves.h"
#include "Views/Shell/PanelSlideAnimation.h"
#include "Views/Shell/Services.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "States/AppState.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"
#include "Utils/Notifications/NotificationCenter.h"
#include "Utils/Notifications/Notifications.h"
#include "Views/Panel/MainWindowBackdropView.h"
#include "Views/Panel/NonactivatingPanel.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QParallelAnimationGroup>
#include <QScreen>
#include <QTimer>
#include <QWindow>

PELU_LOGGING_CATEGORY(lcMainWindowManager, "main-window.manager")

namespace {
// One factory for the whole process, built on first use. While it is empty, createIfNeeded() falls
// back to a plain MainWindowBackdropView.
MainWindowManager::RootViewFactory& rootViewFactory() {
    static MainWindowManager::RootViewFactory factory;
    return factory;
}

// The screen the panel was last framed on; it decides the number of cards across.
QPointer<QScreen>& panelScreen() {
    // The guarded pointer turns null when its screen is removed, so readers need a fallback:
    // getHorizontalCardCount() takes the primary screen, shownScreen() the window's own.
    static QPointer<QScreen> screen;
    return screen;
}

// The panel's rounded content view: it clips the sliding content to itself
// and keeps the content as large as itself.
class PanelContentContainer : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Children are resized but not moved, so a resize in the middle of a slide leaves the content
    // at its current offset.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        for (QObject* child : children()) {
            if (child->isWidgetType()) {
                static_cast<QWidget*>(child)->resize(size());
            }
        }
    }
};

QString edgeName(PanelDockEdge edge) { return edge.rawValue(); }
}  // namespace

// Builds no window; that waits for createIfNeeded(), which show() calls when needed. The dock edge
// is read here once, and the observer keeps it current from then on. appState may be null and is
// tested before each use.
MainWindowManager::MainWindowManager(std::shared_ptr<ClipRecordQueries> modelContext, AppState* appState,
                                     QObject* parent)
    : QObject(parent), modelContext_(std::move(modelContext)), appState_(appState), panelDockEdge_(SettingsStore::shared().value(SettingsKeys::panelDockEdge)) {
    setupDefaultsObserver();
}

MainWindowManager::~MainWindowManager() {
    if (clipRecordDragMonitorTimer_) {
        clipRecordDragMonitorTimer_->stop();
    }
    defaultsObserver_.remove();
    // qApp is null once the application object is gone, and then there is no filter left to
    // remove.
    if (shortcutMonitorInstalled_ && qApp) {
        qApp->removeEventFilter(this);
    }
    // The menu is the parent of its actions, so they go with it, and a destroyed QAction takes
    // itself off the panel it was added to.
    delete hiddenMenu_;
    // The panel is taken out of reach before it goes: while it is destroyed it
    // still sends events, and this filter must not see it half torn down.
    if (NonactivatingPanel* panel = window_.data()) {
        panel->removeEventFilter(this);
        window_.clear();
        // Only the pointer is cleared: the container is a child of the panel and is deleted with
        // it.
        contentContainer_.clear();
        delete panel;
    }
}

void MainWindowManager::setRootViewFactory(RootViewFactory factory) { rootViewFactory() = std::move(factory); }

int MainWindowManager::horizontalCardCount(double screenWidth) {
    return MainWindowFrame::horizontalCardCount(screenWidth);
}

int MainWindowManager::cardsAcross(const QRect& full, const QRect& visible) {
    return MainWindowFrame::cardsAcross(full, visible);
}

int MainWindowManager::horizontalPanelWidth(int cardsAcross) {
    return MainWindowFrame::horizontalPanelWidth(cardsAcross);
}

// Works without a window, using the primary screen until the panel has been framed. A screen 1280
// wide gives (1280 - 40) / 248 = 5 cards, but five need 5 * 260 + 16 = 1316, so the count drops to
// four, which need 1056. Returns 0 when there is no screen.
int MainWindowManager::getHorizontalCardCount() {
    QScreen* screen = panelScreen() ? panelScreen().data() : QGuiApplication::primaryScreen();
    return screen ? cardsAcross(screen->geometry(), DisplayServer::usableArea(screen)) : 0;
}

QRect MainWindowManager::windowRect(PanelDockEdge edge, const QRect& full, const QRect& visible) {
    return MainWindowFrame::windowRect(edge, full, visible);
}

// The full geometry and the usable area both matter. On a 1920x1080 screen at the origin whose
// usable area is large enough, a bottom panel holds five cards: it is 1316 wide and starts at x =
// (1920 - 1316) / 2 = 302 and y = 1080 - 4 - 360 = 716.
QRect MainWindowManager::getWindowRect(QScreen* screen) const {
    return windowRect(panelDockEdge_, screen->geometry(), DisplayServer::usableArea(screen));
}

// Used when the panel is built. Unlike screenForShow() it ignores the pointer; show() frames the
// panel again, so this choice is provisional there.
QScreen* MainWindowManager::mainScreen() const {
    if (QWindow* focus = QGuiApplication::focusWindow()) {
        if (focus->screen()) {
            return focus->screen();
        }
    }
    return QGuiApplication::primaryScreen();
}

// Null unless the flag, the window and its real visibility agree. During a slide-out the flag is
// still set, so the screen is still reported.
QScreen* MainWindowManager::shownScreen() const {
    if (!isMainWindowVisible_ || !window_ || !window_->isVisible()) {
        return nullptr;
    }
    return panelScreen() ? panelScreen().data() : window_->screen();
}

// focusWindow() knows only windows of this application. When another application has the keyboard
// it is null, and the screen under the pointer is taken instead; the primary screen covers a
// pointer that lies on none.
QScreen* MainWindowManager::screenForShow() const {
    if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->screen()) {
        return focus->screen();
    }
    const QPoint pointer = QCursor::pos();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(pointer)) {
            return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

// Needs a window and a non-null screen; callers check both. Storing the screen first means that
// code reacting to the new geometry already gets the card count for this screen.
void MainWindowManager::applyFrame(QScreen* screen) {
    panelScreen() = screen;
    window_->setGeometry(getWindowRect(screen));
    window_->update();
}

// Returns the container's first widget child, which is the root view createIfNeeded() put there.
// This is the widget the slides move, not the container.
QWidget* MainWindowManager::contentView() const {
    if (!contentContainer_) {
        return nullptr;
    }
    for (QObject* child : contentContainer_->children()) {
        if (child->isWidgetType()) {
            return static_cast<QWidget*>(child);
        }
    }
    return nullptr;
}

bool MainWindowManager::isAnimating() const {
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

// The window is made once and kept, while the content is rebuilt on every call. Calling it again
// therefore replaces the root view, and pointers to the old one become invalid. Installing the
// same event filter again does not double it, since Qt keeps one entry per filter object.
void MainWindowManager::createIfNeeded() {
    QScreen* screen = mainScreen();
    if (!screen) {
        qCCritical(lcMainWindowManager) << "❌ 无法找到主屏幕";
        return;
    }
    const bool created = !window_;
    if (created) {
        window_ = new NonactivatingPanel();
        window_->setWindowTitle(QStringLiteral("Pelu"));
    }
    applyFrame(screen);
    if (created) {
        QPointer<MainWindowManager> self(this);
        // Runs on the next turn of the event loop, and only for a new window. Until then the space
        // shortcuts have neither their actions nor the application-wide filter.
        QTimer::singleShot(0, this, [self] {
            if (self) {
                self->installOrUpdateMainMenu();
                self->installMainWindowShortcutMonitor();
            }
        });
    }

    // The animation moves the old content, so it has to stop before that content is deleted.
    stopRunningAnimation();
    delete contentContainer_;
    auto* container = new PanelContentContainer(window_);
    container->setGeometry(0, 0, window_->width(), window_->height());
    // The factory's view gets its parent and size right after this, which makes the container its
    // owner.
    QWidget* root = rootViewFactory() ? rootViewFactory()(*this) : new MainWindowBackdropView();
    root->setParent(container);
    root->setGeometry(container->rect());
    container->show();
    root->show();
    contentContainer_ = container;
    // The container follows the window's size.
    window_->installEventFilter(this);
    if (catCompanionWindowManager) {
        catCompanionWindowManager->attach(window_);
    }

    qCInfo(lcMainWindowManager) << "🪟 主面板已创建/更新";
}

// The resting place of hidden content, relative to the container: one full panel size towards the
// docked edge. A bottom panel 360 high gives (0, 360), a left panel 272 wide gives (-272, 0). The
// container clips, so nothing shows there.
QPoint MainWindowManager::offEdgePoint() const {
    const QSize size = contentContainer_ ? contentContainer_->size() : QSize();
    switch (panelDockEdge_.value) {
    case PanelDockEdge::top: return QPoint(0, -size.height());
    case PanelDockEdge::bottom: return QPoint(0, size.height());
    case PanelDockEdge::left: return QPoint(-size.width(), 0);
    case PanelDockEdge::right: return QPoint(size.width(), 0);
    }
    return {};
}

void MainWindowManager::stopRunningAnimation() {
    if (animation_) {
        // Stopping a QAbstractAnimation before its end does not emit finished, so an interrupted
        // slide-out does not reach finishHide(). The pointer is cleared at once, which makes
        // isAnimating() false although deletion comes later.
        animation_->stop();
        animation_->deleteLater();
        animation_ = nullptr;
    }
}

void MainWindowManager::refreshTaskbarEntry() {
    // Does nothing while the shared services or the taskbar service do not exist, so the panel can
    // be shown and hidden without them.
    if (Services* services = Services::shared(); services && services->taskbarVisibilityService) {
        services->taskbarVisibilityService->refreshSoon();
    }
}

// Safe to repeat on a visible panel: it is framed again and its content slides in again. With
// raises false, a window already on screen is not brought to the front.
void MainWindowManager::show(bool animated, bool raises) {
    stopClipRecordDragMonitoring();
    if (!window_) {
        createIfNeeded();  // not built yet after a login start
    }
    // createIfNeeded() leaves the window null when no screen is found.
    if (!window_) {
        qCWarning(lcMainWindowManager) << "⚠️ 主面板未初始化，无法显示";
        return;
    }
    // The flag falls only in finishHide(). A show that interrupts a slide-out therefore counts as
    // the same appearance: no new cat action and no second recorded opening.
    const bool wasVisible = isMainWindowVisible_;
    if (QScreen* screen = screenForShow()) {
        applyFrame(screen);
    }
    // Has to come before orderFrontAndMakeKey(), because after that the keyboard belongs to the
    // panel and the previously active application can no longer be read.
    window_->recordActiveAppAndEnableKeyWindow();

    // A show wins over a hide that is still sliding out.
    ++showGeneration_;
    // The number was raised before the old animation is stopped, so a finished signal from the
    // hide can no longer match the generation it captured.
    slidingOut_ = false;
    stopRunningAnimation();
    if (raises || !window_->isVisible()) {
        window_->orderFrontAndMakeKey();
    }

    // The cat stands on the panel: a fresh action for each appearance.
    if (catCompanionWindowManager) {
        if (!wasVisible) {
            catCompanionWindowManager->selectRandomAction();
        }
        catCompanionWindowManager->attach(window_);
        catCompanionWindowManager->refreshVisibility(animated, true);
    }

    // Set before panelShown goes out, so that listeners already find the panel marked visible.
    isMainWindowVisible_ = true;
    refreshTaskbarEntry();
    if (!wasVisible) {
        if (auto usage = usageStatsStorageService.lock()) {
            usage->recordWindowOpen();
        }
    }
    Q_EMIT panelShown();

    QWidget* content = contentView();
    if (content) {
        // An animated hide leaves the content off the edge. Without this a show that does not
        // animate would bring up an empty panel.
        content->move(0, 0);
        if (animated) {
            auto* group = PanelSlideAnimation::make(content, offEdgePoint(), QPoint(0, 0), 0.0, 1.0, showDurationMs,
                                                    PanelEasingCurves::easeOut(), this);
            QPointer<QWidget> guardedContent(content);
            connect(group, &QAbstractAnimation::finished, this, [guardedContent] {
                // Drawing through the effect costs; it is only needed while fading.
                if (guardedContent) {
                    guardedContent->setGraphicsEffect(nullptr);
                }
            });
            animation_ = group;
            group->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            // Drops the opacity effect a fade may have left behind; after a slide-out it would
            // keep the content transparent.
            content->setGraphicsEffect(nullptr);
        }
    }
    // Only a window that really went up says so: one without a size is never mapped.
    if (window_->isVisible() && !window_->size().isEmpty()) {
        qCDebug(lcMainWindowManager) << "👁️ 已显示主面板";
    } else {
        qCWarning(lcMainWindowManager).noquote()
            << QStringLiteral("⚠️ 主面板未能显示，窗口为 %1x%2").arg(window_->width()).arg(window_->height());
    }
}

// The side effects, such as closing popovers and posting MainWindowHidden, happen at the start,
// while the window may still be sliding. Code that needs the window really gone must wait for
// panelOrderedOut.
void MainWindowManager::hide(bool animated, bool hidesActionsPopover) {
    stopClipRecordDragMonitoring();
    if (!window_) {
        qCWarning(lcMainWindowManager) << "⚠️ 主面板未初始化，无法隐藏";
        return;
    }
    if (catCompanionWindowManager) {
        catCompanionWindowManager->hideWindow(animated);
    }
    if (appState_) {
        // The detail popover is closed in any case; the caller can keep the actions popover by
        // passing false.
        if (hidesActionsPopover) {
            appState_->setActionsPopoverClipRecordID(std::nullopt);
        }
        appState_->setDetailPopoverClipRecordID(std::nullopt);
    }
    NotificationCenter::defaultCenter().post(Notifications::MainWindowHidden{});

    QWidget* content = contentView();
    // Without content there is nothing to slide, so the window goes away at once, as in a hide
    // without animation.
    if (!animated || !content) {
        stopRunningAnimation();
        finishHide();
        return;
    }

    // The slide begins where the content is now. If a show has only got halfway, the panel turns
    // back from there instead of jumping to its full position first.
    const QPoint start = content->pos();
    const QPoint end = offEdgePoint();
    stopRunningAnimation();
    auto* group =
        PanelSlideAnimation::make(content, start, end, 1.0, 0.0, hideDurationMs, PanelEasingCurves::easeIn(), this);
    // Example: the hide captures 3, a show raises the number to 4, and the handler sees 3 != 4 and
    // leaves the window alone.
    const quint64 generation = showGeneration_;
    QPointer<MainWindowManager> self(this);
    connect(group, &QAbstractAnimation::finished, this, [self, generation] {
        // A panel shown again during the slide-out stays on screen.
        if (self && self->showGeneration_ == generation) {
            self->finishHide();
        }
    });
    animation_ = group;
    slidingOut_ = true;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// The common end of both kinds of hide. The flag falls and the window is ordered out before
// panelOrderedOut is emitted, on which the click-outside monitor removes its global listener.
void MainWindowManager::finishHide() {
    slidingOut_ = false;
    isMainWindowVisible_ = false;
    if (window_) {
        window_->orderOut();
    }
    refreshTaskbarEntry();
    qCDebug(lcMainWindowManager) << "🙈 已隐藏主面板";
    Q_EMIT panelOrderedOut();
}

void MainWindowManager::setupDefaultsObserver() {
    defaultsObserver_ = SettingsStore::shared().observe<PanelDockEdge>(
        SettingsKeys::panelDockEdge, this, [this](const PanelDockEdge& edge) {
            panelDockEdge_ = edge;
            qCInfo(lcMainWindowManager).noquote() << "🔁 停靠方向变化，更新窗口尺寸: " + edgeName(edge);
            // A hidden panel needs no new frame now: the stored edge is used when show() frames it
            // again. A visible one stays on its current screen, and the cat is attached anew
            // because the panel has moved.
            if (window_ && window_->isVisible()) {
                QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
                if (screen) {
                    applyFrame(screen);
                }
                if (catCompanionWindowManager) {
                    catCompanionWindowManager->attach(window_);
                }
            }
        });
}

// Paste focus hand-off.

std::optional<RunningApplication> MainWindowManager::previousActiveAppBeforeShow() const {
    return window_ ? window_->getPasteTargetApp() : std::nullopt;
}

// This and the next two methods pass the request on to the panel and do nothing without one. The
// log line is written either way.
void MainWindowManager::disableKeyWindowForPaste() {
    if (window_) {
        window_->disableKeyWindowForPaste();
    }
    qCInfo(lcMainWindowManager) << "🔒 已禁用主窗口焦点用于粘贴";
}

void MainWindowManager::focusOnPasteTargetApp() {
    if (window_) {
        window_->focusOnPasteTargetApp();
    }
    qCInfo(lcMainWindowManager) << "🎯 已聚焦到粘贴目标应用";
}

void MainWindowManager::restoreKeyWindowAfterPaste() {
    if (window_) {
        window_->restoreKeyWindowAfterPaste();
    }
    qCInfo(lcMainWindowManager) << "🔑 已恢复主窗口焦点";
}

// Drag-out monitoring.

void MainWindowManager::beginClipRecordDragMonitoring() {
    // Ends an earlier watch first, so that no more than one timer runs.
    stopClipRecordDragMonitoring();
    if (!window_ || !window_->isVisible()) {
        return;
    }
    clipRecordDragMonitorTimer_ = new QTimer(this);
    clipRecordDragMonitorTimer_->setInterval(clipRecordDragMonitorIntervalMs);
    QPointer<MainWindowManager> self(this);
    connect(clipRecordDragMonitorTimer_, &QTimer::timeout, this, [self] {
        if (self) {
            self->handleClipRecordDragTick();
        }
    });
    clipRecordDragMonitorTimer_->start();
}

// Also called by show() and hide(), so it must cope with no timer running. Even then it schedules
// the check for a stale drag marker.
void MainWindowManager::stopClipRecordDragMonitoring() {
    if (clipRecordDragMonitorTimer_) {
        clipRecordDragMonitorTimer_->stop();
        // The call may come from this timer's own timeout, by way of handleClipRecordDragTick();
        // deleting it directly would destroy the sender during its signal.
        clipRecordDragMonitorTimer_->deleteLater();
        clipRecordDragMonitorTimer_ = nullptr;
    }
    if (!appState_) {
        return;
    }
    // A drag marker that nobody cleared is dropped once it is old.
    const std::optional<QUuid> seen = appState_->draggingClipRecordID();
    QPointer<AppState> state(appState_);
    QTimer::singleShot(staleDragCheckDelayMs, this, [state, seen] {
        // Clears the marker only if it is the one seen when the check was scheduled. If drag A was
        // seen and drag B has begun since, the ids differ and B keeps its marker.
        if (state && state->draggingClipRecordID() == seen) {
            state->setDraggingClipRecordID(std::nullopt);
            state->setDraggingClipRecordStartedAt(std::nullopt);
        }
    });
}

void MainWindowManager::handleClipRecordDragTick() {
    if (!window_ || !window_->isVisible()) {
        stopClipRecordDragMonitoring();
        return;
    }
    const PointerState pointer = PointerState::current();
    // The released button is what ends a watch: the drag is over, and the panel stays open if the
    // pointer never left it.
    if (!pointer.anyButtonPressed) {
        stopClipRecordDragMonitoring();
        return;
    }
    if (!window_->frameGeometry().contains(pointer.position)) {
        qCInfo(lcMainWindowManager) << "🫥 ClipRecord 已拖出主面板范围，隐藏主面板";
        stopClipRecordDragMonitoring();
        // Hides without animation, so the window is gone at once and no longer covers possible
        // drop targets below it.
        hide(false, true);
    }
}

// The panel's own shortcuts.

void MainWindowManager::installOrUpdateMainMenu() {
    if (!hiddenMenu_) {
        hiddenMenu_ = new QMenu(QStringLiteral("HiddenMenu"));
    }
    struct Item {
        const char* actionName;
        const char* titleKey;
        const ShortcutName& name;
        MainWindowShortcutCommand command;
    };
    const Item items[] = {
        {"selectPreviousSpaceFromMenu", "menu.previous_space", ShortcutName::selectPreviousSpace(),
         MainWindowShortcutCommand::previousSpace},
        {"selectNextSpaceFromMenu", "menu.next_space", ShortcutName::selectNextSpace(),
         MainWindowShortcutCommand::nextSpace},
    };
    for (const Item& item : items) {
        QAction* action = nullptr;
        // Actions are found again by object name, so a repeated call reuses them and neither
        // doubles an entry nor binds a shortcut twice.
        for (QAction* existing : hiddenMenu_->actions()) {
            if (existing->objectName() == QLatin1String(item.actionName)) {
                action = existing;
            }
        }
        if (!action) {
            action = new QAction(L10n::shared().text(QString::fromLatin1(item.titleKey)), hiddenMenu_);
            action->setObjectName(QString::fromLatin1(item.actionName));
            // Copied because the lambda outlives the local table.
            const MainWindowShortcutCommand command = item.command;
            connect(action, &QAction::triggered, this,
                    [this, command] { performSpaceShortcut(command, QStringLiteral("main menu")); });
            ShortcutRegistry::shared().bindMenuItem(action, item.name);
        }
        // The items fire while the panel has the keyboard, though the menu is never shown.
        action->setShortcutContext(Qt::WindowShortcut);
        if (!hiddenMenu_->actions().contains(action)) {
            hiddenMenu_->addAction(action);
        }
        // A window shortcut needs its action on a widget of the active window. The menu is never
        // shown, so the panel itself must carry the action.
        if (window_ && !window_->actions().contains(action)) {
            window_->addAction(action);
        }
    }
    qCInfo(lcMainWindowManager) << "📋 MainWindow shortcuts installed/updated";
}

// Installed on the application, so the filter sees key presses for child widgets and popover
// windows as well as for the panel.
void MainWindowManager::installMainWindowShortcutMonitor() {
    if (shortcutMonitorInstalled_) {
        return;
    }
    qApp->installEventFilter(this);
    shortcutMonitorInstalled_ = true;
    qCInfo(lcMainWindowManager) << "⌨️ MainWindow local shortcut monitor installed";
}

std::optional<MainWindowShortcutCommand> MainWindowManager::matching(const QKeyEvent* event) {
    if (!event || event->type() != QEvent::KeyPress) {
        return std::nullopt;
    }
    const auto pressed = ShortcutRegistry::shortcutFromEvent(event);
    // Keys that form no shortcut stop here and are not compared with the registry's entries.
    if (!pressed) {
        return std::nullopt;
    }
    ShortcutRegistry& registry = ShortcutRegistry::shared();
    // Next is tested first, so it wins if both commands have the same shortcut.
    if (registry.shortcut(ShortcutName::selectNextSpace()) == pressed) {
        return MainWindowShortcutCommand::nextSpace;
    }
    if (registry.shortcut(ShortcutName::selectPreviousSpace()) == pressed) {
        return MainWindowShortcutCommand::previousSpace;
    }
    return std::nullopt;
}

// Shared by the menu actions and the key filter. The filter has already tested visibility, the
// actions have not, so the test here is needed. It posts a notification and leaves the change of
// space to whoever observes it.
void MainWindowManager::performSpaceShortcut(MainWindowShortcutCommand command, const QString& source) {
    const bool next = command == MainWindowShortcutCommand::nextSpace;
    if (!isMainWindowVisible_) {
        qCInfo(lcMainWindowManager).noquote() << QStringLiteral("🔴 MainWindow is not visible, skip trigger ") +
                                                     (next ? QStringLiteral("nextSpace") : QStringLiteral("previousSpace"));
        return;
    }
    if (next) {
        NotificationCenter::defaultCenter().post(Notifications::SelectNextSpace{});
        qCInfo(lcMainWindowManager).noquote() << QStringLiteral("➡️ Trigger next space from ") + source;
    } else {
        NotificationCenter::defaultCenter().post(Notifications::SelectPreviousSpace{});
        qCInfo(lcMainWindowManager).noquote() << QStringLiteral("⬅️ Trigger previous space from ") + source;
    }
}

bool MainWindowManager::isAimedAtPanel(QObject* watched) const {
    if (!window_ || !watched || !watched->isWidgetType()) {
        return false;
    }
    // The panel itself, or a popover window opened from inside it; a menu or
    // popup keeps its own keys.
    QWidget* w = static_cast<QWidget*>(watched)->window();
    if (w->windowType() == Qt::Popup) {
        return false;
    }
    // Climbs from window to window through the parent widgets. A popover whose parent is a button
    // in the panel leads to the panel and counts; an independent window has no parent, ends the
    // loop and does not.
    while (w) {
        if (w == window_) {
            return true;
        }
        QWidget* parent = w->parentWidget();
        w = parent ? parent->window() : nullptr;
    }
    return false;
}

// Serves as filter of both the panel and the application, so one event can pass here twice.
// Unmatched events are let through unchanged, and setting the same container geometry again has no
// effect.
bool MainWindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize && contentContainer_) {
        contentContainer_->setGeometry(0, 0, window_->width(), window_->height());
        // Lets the event go on, since the panel must still handle its own resize.
        return false;
    }
    if (event->type() != QEvent::KeyPress || !isMainWindowVisible_ || !isAimedAtPanel(watched)) {
        return false;
    }
    if (auto command = matching(static_cast<QKeyEvent*>(event))) {
        performSpaceShortcut(*command, QStringLiteral("local key monitor"));
        event->accept();
        // Consumes the press, so that the focused widget does not also act on a key that has
        // changed the space.
        return true;
    }
    return false;
}
