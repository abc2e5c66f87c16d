/*
 * Runs one popup at a time and passes on what is chosen in it through two replaceable hooks.
 * showPanel() builds the view, places it and names its clip in AppState; paste() and
 * saveAndPaste() close it before calling a hook. Every closing of the shown popup, from here or by
 * the user, ends in the Hide branch of eventFilter(), the one place that resets the state and
 * emits panelClosed(). openPopover and openId change before AppState is told, so its signal coming
 * back finds them settled.
 */
#include "Views/Shell/ActionsPanelManager.h"

#include "Platform/Windows/DisplayServer.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Paste/PasteService.h"
#include "States/AppState.h"
#include "Base/Logging.h"
#include "Views/Actions/ActionsPanelPopover.h"
#include "Views/Actions/ActionsPanelView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFuture>
#include <QGuiApplication>
#include <QScreen>

PELU_LOGGING_CATEGORY(lcActionsPanel, "actions-panel")

ActionsPanelManager::ActionsPanelManager(AppState *appState, QObject *parent) : QObject(parent)
{
    setAppState(appState);
}

void ActionsPanelManager::setAppState(AppState *appState)
{
    // Drops the old state's connections, so that it can no longer close a panel that follows the
    // new one.
    if (state)
        disconnect(state, nullptr, this, nullptr);
    state = appState;
    if (state)
        connect(state, &AppState::actionsPopoverClipRecordIDChanged, this, &ActionsPanelManager::appStateChanged);
}

AppState *ActionsPanelManager::appState() const
{
    return state;
}

void ActionsPanelManager::appStateChanged()
{
    if (!openPopover || !state)
        return;
    // The id set by showPanel() equals openId and passes here. When eventFilter() clears it,
    // openPopover is already null and the check above returns.
    if (state->actionsPopoverClipRecordID() != openId)
        closePanel();
}

ActionsPanelManager::~ActionsPanelManager()
{
    if (openPopover) {
        // Without the filter, a Hide during deletion does not reach eventFilter(), so destroying
        // the manager emits no panelClosed().
        openPopover->removeEventFilter(this);
        delete openPopover;
    }
}

void ActionsPanelManager::setHooks(Hooks newHooks)
{
    hooks = std::move(newHooks);
}

ActionsPanelManager::Hooks ActionsPanelManager::applicationHooks(std::weak_ptr<ClipRecordStorageService> clipStore,
                                                                PasteService *pasteService)
{
    Hooks hooks;
    QPointer<PasteService> paste(pasteService);
    hooks.pasteText = [paste](const QString &text, const ClipRecord &origin) {
        if (paste)
            paste->pasteText(text, origin);
    };
    hooks.store = [clipStore](const ClipRecordAction::SavedContent &content, std::function<void()> done) {
        const auto store = clipStore.lock();
        if (!store) {
            qCWarning(lcActionsPanel) << "⚠️ no clip store: the converted clip is not kept";
            // Called even without a store, so the paste still happens though nothing is kept.
            done();
            return;
        }
        const ClipRecordSource &source = ClipRecordSource::pelu();
        // A colour clip without a separate colour value uses its text as the colour. The
        // continuation runs in the thread of qApp.
        QFuture<std::optional<QUuid>> stored =
            content.type == ClipRecordType::color
                ? store->addColor(source, content.text, content.color.value_or(content.text), content.colorFormat)
                : store->addText(source, content.text, false);
        // The paste follows once the store has answered; its id is not needed.
        stored.then(qApp, [done = std::move(done)](std::optional<QUuid>) { done(); });
    };
    return hooks;
}

std::optional<QUuid> ActionsPanelManager::openClipId() const
{
    if (!openPopover)
        return std::nullopt;
    return openId;
}

ActionsPanelPopover *ActionsPanelManager::popover() const
{
    return openPopover;
}

ActionsPanelView *ActionsPanelManager::panel() const
{
    return openPopover ? openPopover->panel() : nullptr;
}

void ActionsPanelManager::showPanel(const ClipRecord &clip, const QRect &anchor)
{
    closePanel();
    // The view's callbacks run long after this call, so they hold their own copy of the clip.
    const ClipRecord origin = clip;
    auto *view = new ActionsPanelView(
        clip, [this] { closePanel(); },
        [this, origin](const ClipRecordAction &action) { paste(action, origin); },
        [this, origin](const ClipRecordAction &action) { saveAndPaste(action, origin); });
    auto *popover = new ActionsPanelPopover(view);
    popover->installEventFilter(this);
    openPopover = popover;
    openId = clip.id;

    // Below the card when it fits on its screen, else above; kept inside the screen.
    const QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen a square of 32768 pixels from the origin stands in, so the placing below
    // still works.
    const QRect area = screen ? DisplayServer::usableArea(screen) : QRect(0, 0, 1 << 15, 1 << 15);
    const int gap = 6;
    // Centred on the card: x 100, width 200 and a popup 300 wide give 100 + 100 - 150 = 50.
    // Vertically, a card at y 700 of height 100 gives 806; a popup 300 high would end at 1106, so
    // on a screen ending at 1080 it moves up to 700 - 6 - 300 = 394.
    int x = anchor.x() + anchor.width() / 2 - popover->width() / 2;
    int y = anchor.y() + anchor.height() + gap;
    if (y + popover->height() > area.y() + area.height())
        y = anchor.y() - gap - popover->height();
    // std::clamp needs its upper bound at or above the lower one. The inner max ensures that for a
    // popup larger than the screen, which then sits at the left or top edge.
    x = std::clamp(x, area.x(), std::max(area.x(), area.x() + area.width() - popover->width()));
    y = std::clamp(y, area.y(), std::max(area.y(), area.y() + area.height() - popover->height()));
    popover->move(x, y);
    view->setKeyHandlingEnabled(true);
    if (state)
        state->setActionsPopoverClipRecordID(clip.id);
    popover->show();
    popover->activateWindow();
    qCInfo(lcActionsPanel) << "actions panel opened for" << clip.id.toString(QUuid::WithoutBraces).toUpper();
}

void ActionsPanelManager::closePanel()
{
    if (!openPopover)
        return;
    openPopover->panel()->setKeyHandlingEnabled(false);
    openPopover->close(); // the Hide event reports the closing and disposes of the panel
}

bool ActionsPanelManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == openPopover && event->type() == QEvent::Hide) {
        // Closed by us, by Escape, or by a click outside the popup.
        const QUuid id = openId;
        openPopover->panel()->setKeyHandlingEnabled(false);
        openPopover->removeEventFilter(this);
        // Deleted later because the Hide can come from within one of the view's own callbacks:
        // paste() closes the panel and then still uses the action and the origin that callback
        // holds.
        openPopover->deleteLater();
        openPopover = nullptr;
        openId = QUuid();
        // Another id may have been set meanwhile, and that one must not be cleared.
        if (state && state->actionsPopoverClipRecordID() == id)
            state->setActionsPopoverClipRecordID(std::nullopt);
        Q_EMIT panelClosed(id);
    }
    return QObject::eventFilter(watched, event);
}

void ActionsPanelManager::paste(const ClipRecordAction &action, const ClipRecord &origin)
{
    if (!action.isOutputValid)
        return;
    closePanel();
    if (hooks.pasteText)
        hooks.pasteText(action.output, origin);
}

void ActionsPanelManager::saveAndPaste(const ClipRecordAction &action, const ClipRecord &origin)
{
    if (!action.isOutputValid)
        return;
    closePanel();
    const auto content = action.savedContent();
    // The store may answer after the panel or this manager is gone. Output and origin are
    // therefore copied, and guard is tested before hooks is touched.
    auto pasteAfterwards = [this, output = action.output, origin, guard = QPointer<ActionsPanelManager>(this)] {
        if (guard && hooks.pasteText)
            hooks.pasteText(output, origin);
    };
    // Without content to save or a store hook, the paste follows at once.
    if (content && hooks.store)
        hooks.store(*content, pasteAfterwards);
    else
        pasteAfterwards();
}
