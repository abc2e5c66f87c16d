/*
 * Keeps one small cat panel in step with two settings and the parent window, sliding and fading it
 * in and out. Setting changes end in refreshVisibility, which, given a parent, either attaches the
 * panel and runs showWindow or calls hideWindow. Both take a new number from animationID_ and stop
 * the running animation before starting another, so a finished handler can tell whether its own
 * transition is still the latest. The view that plays the sprites is installed before the panel
 * appears and dropped once it is gone.
 */
#include "Views/Cat/CatCompanionWindowManager.h"

#include "Platform/Windows/DisplayServer.h"
#include "Views/Cat/CatCompanionActionSelection.h"
#include "Views/Cat/CatCompanionPanel.h"
#include "Views/Cat/CatCompanionWindowPlacement.h"
#include "Views/Shell/PanelEasingCurves.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Base/Logging.h"
#include "Utils/TraceMarks.h"
#include "Views/Cat/CatCompanionView.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QScreen>
#include <QWindow>

PELU_LOGGING_CATEGORY(lcCatCompanionWindow, "cat-companion.window")

namespace {

// A visible window reports its own screen. For a hidden one the geometry is compared with the
// screens and the first overlap wins, then the primary screen; null is left for a null window or
// when there is no screen at all.
QScreen* windowScreen(QWidget* window) {
    if (!window) {
        return nullptr;
    }
    if (QWindow* handle = window->windowHandle(); handle && handle->screen() && window->isVisible()) {
        return handle->screen();
    }
    const QRect frame = window->geometry();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(frame)) {
            return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

// Rounds positive durations to the nearest millisecond: 0.22 s becomes 220.5 and is cut to 220.
int milliseconds(double seconds) { return int(seconds * 1000 + 0.5); }

}  // namespace

CatCompanionWindowManager::CatCompanionWindowManager(QObject* parent) : QObject(parent) {
    SettingsStore& settings = SettingsStore::shared();
    showCatCompanion_ = settings.value(SettingsKeys::showCatCompanion);
    variant_ = settings.value(SettingsKeys::catCompanionVariant);
    setupDefaultsObservers();
}

CatCompanionWindowManager::~CatCompanionWindowManager() {
    // Observers go first so that no setting change reaches a half-destroyed manager; the animation
    // stops before its target panel is deleted.
    for (SettingsObservation& observer : defaultsObservers_) {
        observer.remove();
    }
    stopRunningAnimation();
    delete window_;
}

void CatCompanionWindowManager::setupDefaultsObservers() {
    SettingsStore& settings = SettingsStore::shared();
    QPointer<CatCompanionWindowManager> self(this);
    defaultsObservers_.push_back(settings.observe(SettingsKeys::showCatCompanion, this, [self](const bool& value) {
        if (!self) {
            return;
        }
        self->showCatCompanion_ = value;
        self->refreshVisibility(true, true);
    }));
    defaultsObservers_.push_back(
        settings.observe(SettingsKeys::catCompanionVariant, this, [self](const CatCompanionVariant& value) {
            if (!self) {
                return;
            }
            self->variant_ = value;
            // A visible cat changes colour straight away. The install inside refreshVisibility
            // then passes the same variant and action, which leaves the frame loop running.
            if (self->showCatCompanion_ && self->window_ && self->window_->isVisible()) {
                self->installAnimationContent(self->window_);
            }
            self->refreshVisibility(true, false);
        }));
}

bool CatCompanionWindowManager::isAnimating() const {
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

// Stopping a group before its end does not emit finished, so an interrupted transition skips its
// end handler. animation_ is a QPointer, so a group that has deleted itself reads as null.
void CatCompanionWindowManager::stopRunningAnimation() {
    if (animation_) {
        animation_->stop();
        animation_->deleteLater();
        animation_ = nullptr;
    }
}

void CatCompanionWindowManager::refreshVisibility(bool animated, bool movesFromBottom) {
    // Without a parent the panel disappears at once, whatever `animated` says.
    if (!parentWindow_) {
        suspendAnimationContent();
        if (window_) {
            window_->orderOut();
        }
        return;
    }
    if (showCatCompanion_ && parentWindow_->isVisible()) {
        QWidget* parent = parentWindow_;
        attach(parent);
        if (window_) {
            showWindow(window_, parent, animated, movesFromBottom);
        }
        return;
    }
    hideWindow(animated);
}

void CatCompanionWindowManager::attach(QWidget* parent) {
    parentWindow_ = parent;
    // Done before the setting is checked, so a cat that is switched off does not stay tied to the
    // previous parent.
    if (window_ && window_->parentWindow() && window_->parentWindow() != parent) {
        window_->setParentWindow(nullptr);
    }
    if (!showCatCompanion_) {
        suspendAnimationContent();
        if (window_) {
            window_->orderOut();
        }
        return;
    }
    if (!parent) {
        return;
    }
    if (!window_) {
        window_ = new CatCompanionPanel(QRect(0, 0, companionSide, companionSide));
        window_->setAlpha(0);
    }
    if (window_->parentWindow() != parent) {
        window_->setParentWindow(parent);
        if (window_->isVisible()) {
            window_->raise();
        }
    }
    window_->setGeometry(CatCompanionWindowPlacement::frame(parent->geometry(), visibleFrame(parent),
                                                            QSize(companionSide, companionSide)));
}

void CatCompanionWindowManager::showWindow(CatCompanionPanel* panel, QWidget* parent, bool animated,
                                           bool movesFromBottom) {
    // Makes earlier finished handlers stale: if a hide took 5 and this show takes 6, the hide's
    // handler sees 6 and leaves the panel alone.
    const quint64 token = ++animationID_;
    const QRect target = CatCompanionWindowPlacement::frame(parent->geometry(), visibleFrame(parent),
                                                            QSize(companionSide, companionSide));
    installAnimationContent(panel);
    TraceMarks::traceMarker().emitEvent("Cat Animation Started");
    stopRunningAnimation();

    if (!animated) {
        panel->setGeometry(target);
        panel->setAlpha(1);
        panel->orderFront();
        return;
    }
    // A panel already on screen keeps its alpha, so a show that interrupts a hide fades back from
    // the level it had reached.
    if (!panel->isVisible()) {
        panel->setAlpha(0);
        QRect start = target;
        if (movesFromBottom) {
            const QRect screen = screenFrame(parent);
            // The first row below the screen: y 0 and height 1080 give 1080, where QRect::bottom()
            // would give 1079.
            start.moveTop(screen.y() + screen.height());
        }
        panel->setGeometry(start);
    }
    panel->orderFront();

    auto* group = new QParallelAnimationGroup(this);
    // No start values are set, so both animations begin from the panel's current properties;
    // position and alpha must be in place before the group starts.
    auto* frame = new QPropertyAnimation(panel, "geometry", group);
    frame->setEndValue(target);
    frame->setDuration(milliseconds(showDuration));
    frame->setEasingCurve(PanelEasingCurves::easeOut());
    auto* alpha = new QPropertyAnimation(panel, "alpha", group);
    alpha->setEndValue(1.0);
    alpha->setDuration(milliseconds(showDuration));
    alpha->setEasingCurve(PanelEasingCurves::easeOut());
    QPointer<CatCompanionWindowManager> self(this);
    QPointer<CatCompanionPanel> guardedPanel(panel);
    connect(group, &QAbstractAnimation::finished, this, [self, guardedPanel, token, target] {
        if (!self || !guardedPanel || self->animationID_ != token) {
            return;
        }
        guardedPanel->setGeometry(target);
        guardedPanel->setAlpha(1);
    });
    animation_ = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void CatCompanionWindowManager::hideWindow(bool animated) {
    if (!window_) {
        return;
    }
    const quint64 token = ++animationID_;
    CatCompanionPanel* panel = window_;
    stopRunningAnimation();
    if (panel->isVisible() && animated) {
        QRect screen;
        // The parent may be gone by now, so the panel's own screen comes next. With neither, the
        // slide is one panel height: top 100 and height 32 end at 132.
        if (parentWindow_) {
            screen = screenFrame(parentWindow_);
        } else if (QScreen* own = windowScreen(panel)) {
            screen = own->geometry();
        } else {
            screen = panel->geometry();
        }
        QRect end = panel->geometry();
        end.moveTop(screen.y() + screen.height());

        auto* group = new QParallelAnimationGroup(this);
        auto* frame = new QPropertyAnimation(panel, "geometry", group);
        frame->setEndValue(end);
        frame->setDuration(milliseconds(hideDuration));
        frame->setEasingCurve(PanelEasingCurves::easeIn());
        auto* alpha = new QPropertyAnimation(panel, "alpha", group);
        alpha->setEndValue(0.0);
        alpha->setDuration(milliseconds(hideDuration));
        alpha->setEasingCurve(PanelEasingCurves::easeIn());
        QPointer<CatCompanionWindowManager> self(this);
        connect(group, &QAbstractAnimation::finished, this, [self, token] {
            if (!self || self->animationID_ != token || !self->window_) {
                return;
            }
            // Content is dropped only after the slide, so the cat stays drawn on its way down.
            self->window_->orderOut();
            self->window_->setAlpha(0);
            self->suspendAnimationContent();
        });
        animation_ = group;
        group->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    if (panel->isVisible()) {
        panel->orderOut();
    }
    panel->setAlpha(0);
    suspendAnimationContent();
}

void CatCompanionWindowManager::installAnimationContent(CatCompanionPanel* panel) {
    // Reusing the view lets repeated calls with unchanged values go by without restarting the
    // frames.
    if (CatCompanionView* view = panel->contentView()) {
        view->setConfiguration(variant_, actionID_, companionSide);
        return;
    }
    panel->setContentView(new CatCompanionView(variant_, actionID_, companionSide));
}

void CatCompanionWindowManager::suspendAnimationContent() {
    if (!window_ || !window_->contentView()) {
        return;
    }
    window_->setContentView(nullptr);
    TraceMarks::traceMarker().emitEvent("Cat Animation Stopped");
}

void CatCompanionWindowManager::selectRandomAction() {
    const QList<int> ids = CatCompanionActionSelection::availableActionIDs(variant_);
    QList<int> candidates;
    for (int id : ids) {
        // Leaving out the current action makes the pick a real change whenever there is another:
        // with 0, 1 and 2 available and 1 current, the draw is between 0 and 2.
        if (id != actionID_) {
            candidates.append(id);
        }
    }
    int picked = 1;
    QRandomGenerator* random = QRandomGenerator::system();
    if (!candidates.isEmpty()) {
        picked = candidates[int(random->bounded(quint32(candidates.size())))];
    } else if (!ids.isEmpty()) {
        // Reached only when the current action is the sole one available, so the check below
        // returns. With no ids at all, picked stays 1.
        picked = ids[int(random->bounded(quint32(ids.size())))];
    }
    if (picked == actionID_) {
        return;
    }
    actionID_ = picked;
    // A hidden cat gets the new action later, when showWindow installs its content.
    if (showCatCompanion_ && window_ && window_->isVisible()) {
        installAnimationContent(window_);
    }
}

// The whole screen rather than the usable area, so the slide begins and ends past the real screen
// edge. A null window gives an empty rectangle.
QRect CatCompanionWindowManager::screenFrame(QWidget* window) const {
    if (QScreen* screen = windowScreen(window)) {
        return screen->geometry();
    }
    qCWarning(lcCatCompanionWindow) << "⚠️ 无法找到小猫屏幕范围，回退到主窗口范围";
    return window ? window->geometry() : QRect();
}

QRect CatCompanionWindowManager::visibleFrame(QWidget* window) const {
    if (QScreen* screen = windowScreen(window)) {
        return DisplayServer::usableArea(screen);
    }
    qCWarning(lcCatCompanionWindow) << "⚠️ 无法找到小猫可用屏幕，回退到主窗口范围";
    return window ? window->geometry() : QRect();
}
