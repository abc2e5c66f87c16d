/*
 * Drives a guided flow from opening the settings pane to going back to the earlier application.
 * authorize() records who was in front, opens the pane, shows the panel and starts the tracker,
 * whose reports then move the panel until closePanel() ends it all. The launch frame is held until
 * a settings window frame is known, and is then used up by a single presentation. One file-wide
 * pointer names the active flow, so starting another closes the first.
 */
#include "PermissionFlow/PermissionFlowController.h"

#include "Platform/Windows/DisplayServer.h"
#include "PermissionFlow/FlowApplications.h"
#include "PermissionFlow/UI/FloatingDropPanel.h"
#include "PermissionFlow/DesktopSettings/SettingsNavigator.h"
#include "PermissionFlow/DesktopSettings/DesktopSettings.h"
#include "Platform/Windows/WindowList.h"
#include "Platform/Workspace/Workspace.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// Not owned: set by authorize(), and cleared by closePanel() or the destructor of the controller
// it points to.
PermissionFlowController* gActiveController = nullptr;
}  // namespace

PermissionFlowController::PermissionFlowController(PermissionFlowConfiguration configuration, QObject* parent)
    : QObject(parent), configuration_(std::move(configuration)), tracker_(this) {
    // The configured applications are put in directly, so onDrop is not told of them.
    droppedApps_ = FlowApplications::uniqueAppURLs(configuration_.requiredAppURLs);
    localeIdentifier_ = configuration_.localeIdentifier;
    refreshSettingsFrontmost();

    // The tracker's callbacks hold a guarded pointer and are queued to the event loop. By the time
    // one runs, the controller may be gone or the panel closed, so both are checked again there.
    QPointer<PermissionFlowController> self(this);
    tracker_.onFrameChange = [self](const QRect& frame) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, frame] {
                if (!self || !self->panel_) {
                    return;
                }
                // The first frame after a launch presents the panel from the source frame;
                // clearing that frame makes the later ones plain snaps.
                if (!self->pendingLaunchSourceFrame_) {
                    self->panel_->snap(frame);
                } else {
                    const QRect source = *self->pendingLaunchSourceFrame_;
                    self->pendingLaunchSourceFrame_.reset();
                    self->panel_->present(source, frame);
                }
            },
            Qt::QueuedConnection);
    };
    tracker_.onTrackingEnded = [self] {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self) {
                    self->closePanel(false);
                }
            },
            Qt::QueuedConnection);
    };
    frontmostTimer_.setInterval(250);
    connect(&frontmostTimer_, &QTimer::timeout, this, &PermissionFlowController::refreshSettingsFrontmost);
}

PermissionFlowController::~PermissionFlowController() {
    // A released flow leaves nothing running behind it.
    frontmostTimer_.stop();
    tracker_.stopTracking();
    if (panel_) {
        // Deleted at once, not later as in closePanel(), so that no panel outlives its controller.
        delete panel_.data();
    }
    if (gActiveController == this) {
        gActiveController = nullptr;
    }
}

PermissionFlowController* PermissionFlowController::activeController() {
    return gActiveController;
}

void PermissionFlowController::refreshSettingsFrontmost() {
    const std::optional<RunningApplication> front = Workspace::shared().frontmostApplication();
    const bool frontmost = front && front->identifier == settingsAppId;
    const bool reachable = DesktopSettings::canOpen();
    // The timer calls this four times a second, so changed() is emitted only when one of the two
    // answers differs.
    if (frontmost != isSettingsFrontmost_ || reachable != canOpenSettings_) {
        isSettingsFrontmost_ = frontmost;
        canOpenSettings_ = reachable;
        Q_EMIT changed();
    }
}

void PermissionFlowController::authorize(PermissionFlowPane pane, const QList<QUrl>& suggestedAppURLs,
                                         const std::optional<QRect>& sourceFrameInScreen) {
    // Closed without going back, since activating its earlier application would compete with the
    // settings window about to open.
    if (gActiveController && gActiveController != this) {
        gActiveController->closePanel(false);
    }
    // Must be read before the pane is opened, as that can bring the settings application to the
    // front.
    const std::optional<RunningApplication> front = Workspace::shared().frontmostApplication();
    if (!front) {
        previousFrontmostApplicationPID_.reset();
        // When settings is already in front, neither branch runs and the earlier values stay. A
        // second authorize() from within the flow can thus still lead back to where the user
        // began.
        previousFrontmostApplicationAppId_.reset();
    } else if (front->identifier != settingsAppId) {
        previousFrontmostApplicationPID_ = front->pid;
        previousFrontmostApplicationAppId_ =
            front->identifier.isEmpty() ? std::nullopt : std::optional<QString>(front->identifier);
    }
    currentPane_ = pane;
    // Set before showPanel(), which chooses between presenting and snapping by it.
    pendingLaunchSourceFrame_ = sourceFrameInScreen;
    mergeDroppedApps(suggestedAppURLs);
    DesktopSettings::open(PermissionFlowPanes::settingsURL(pane));
    gActiveController = this;
    Q_EMIT changed();
    showPanel();
    tracker_.startTracking(configuration_.promptForAccessibilityTrust);
    // Who is in front is read again only where the settings application can
    // come and go: where the tracker has nothing to wait for, neither has this.
    if (tracker_.isPolling()) {
        frontmostTimer_.start();
    }
}

void PermissionFlowController::showPanel() {
    if (!panel_) {
        panel_ = new FloatingDropPanel(this);
    }
    const std::optional<QRect> frame = tracker_.currentFrame();
    if (!frame) {
        if (!pendingLaunchSourceFrame_) {
            QScreen* screen = QGuiApplication::primaryScreen();
            if (screen) {
                QRect geometry = panel_->geometry();
                geometry.moveCenter(DisplayServer::usableArea(screen).center());
                panel_->setGeometry(geometry);
            }
            // With neither a settings window nor a source frame, the panel is centred on the
            // primary screen's usable area at its present size.
            panel_->orderFront();
        } else {
            // The source frame is kept here, so the tracker's first frame can still present the
            // panel from it.
            panel_->show(*pendingLaunchSourceFrame_);
        }
        return;
    }
    if (!pendingLaunchSourceFrame_) {
        panel_->snap(*frame);
    } else {
        const QRect source = *pendingLaunchSourceFrame_;
        pendingLaunchSourceFrame_.reset();
        panel_->present(source, *frame);
    }
}

void PermissionFlowController::closePanel(bool returnToPreviousApp) {
    // Tracking stops first, so no new frame is asked for while the panel is being taken down.
    tracker_.stopTracking();
    frontmostTimer_.stop();
    if (panel_) {
        panel_->close();
        // Deferred deletion lets a call still running inside the panel finish. The pointer is
        // cleared right away, so the next showPanel() builds a new one.
        panel_->deleteLater();
        panel_ = nullptr;
    }
    pendingLaunchSourceFrame_.reset();
    if (gActiveController == this) {
        gActiveController = nullptr;
    }
    if (returnToPreviousApp) {
        std::optional<RunningApplication> target;
        // The process id is tried first because it names the very instance that was in front. The
        // identifier serves when that process has no window left, for example after the
        // application was restarted under another id.
        if (previousFrontmostApplicationPID_) {
            for (const ClientWindow& window : WindowList::shared().clientWindows()) {
                if (window.pid == *previousFrontmostApplicationPID_) {
                    target = RunningApplication{window.identifier, window.identifier, window.pid, window.window};
                    break;
                }
            }
        }
        if (!target && previousFrontmostApplicationAppId_) {
            const QList<RunningApplication> apps =
                SettingsNavigator::runningApplications(*previousFrontmostApplicationAppId_);
            if (!apps.isEmpty()) {
                target = apps.first();
            }
        }
        if (target) {
            Workspace::shared().activate(*target);
        }
        // Forgotten only on a return; closing with false keeps them for a later authorize().
        previousFrontmostApplicationPID_.reset();
        previousFrontmostApplicationAppId_.reset();
    }
    Q_EMIT changed();
}

bool PermissionFlowController::contains(const QUrl& url) const {
    const std::optional<QUrl> clean = FlowApplications::standardized(url);
    // The list holds cleaned addresses, so the one asked about has to be cleaned before comparing.
    return clean && droppedApps_.contains(*clean);
}

void PermissionFlowController::mergeDroppedApps(const QList<QUrl>& urls) {
    bool added = false;
    for (const QUrl& url : FlowApplications::uniqueAppURLs(urls)) {
        if (contains(url)) {
            continue;
        }
        droppedApps_.append(url);
        added = true;
        // onDrop runs once per added application, with that one already in the list, while
        // changed() follows once for the whole batch.
        if (onDrop) {
            onDrop(url);
        }
    }
    if (added) {
        Q_EMIT changed();
    }
}

void PermissionFlowController::registerDroppedApp(const QUrl& url) {
    mergeDroppedApps({url});
}

void PermissionFlowController::resetDroppedApps() {
    droppedApps_ = FlowApplications::uniqueAppURLs(configuration_.requiredAppURLs);
    Q_EMIT changed();
}

std::optional<QUrl> PermissionFlowController::preferredAppURL() const {
    if (!droppedApps_.isEmpty()) {
        return droppedApps_.first();
    }
    // The filter drops our own address if it names no application, so the result can be empty even
    // here.
    const QList<QUrl> own = FlowApplications::uniqueAppURLs({FlowApplications::ownApplicationURL()});
    if (!own.isEmpty()) {
        return own.first();
    }
    return std::nullopt;
}

void PermissionFlowController::setPanelDragging(bool dragging) {
    isDraggingApp_ = dragging;
    if (panel_) {
        panel_->setDragging(dragging);
    }
    Q_EMIT changed();
}

void PermissionFlowController::setLocaleIdentifier(const std::optional<QString>& identifier) {
    // An unchanged value returns early, which spares the panel an update and listeners a signal.
    if (identifier == localeIdentifier_) {
        return;
    }
    localeIdentifier_ = identifier;
    if (panel_) {
        panel_->updateLocaleIdentifier(identifier);
    }
    Q_EMIT changed();
}
