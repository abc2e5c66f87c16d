#include "PermissionFlow/UI/FloatingDropPanel.h"

#include "Platform/Windows/DisplayServer.h"
#include "PermissionFlow/PermissionFlowController.h"
#include "PermissionFlow/UI/PermissionFlowPanelView.h"
#include "PermissionFlow/DesktopSettings/DesktopSettings.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <numbers>

FloatingDropPanel::FloatingDropPanel(PermissionFlowController* controller)
    // Outside the window manager's stacking, like the main panel, so it can
    // float above that panel and the settings window alike.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint),
      controller_(controller) {
    setObjectName(QStringLiteral("FloatingDropPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    if (controller) {
        localeIdentifier_ = controller->localeIdentifier();
    }
    view_ = new PermissionFlowPanelView(controller, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    resize(initialPanelWidth, fittedHeight(initialPanelWidth));

    launchTimer_.setInterval(1000 / 60);
    launchTimer_.setTimerType(Qt::PreciseTimer);
    connect(&launchTimer_, &QTimer::timeout, this, &FloatingDropPanel::stepLaunchAnimation);
}

FloatingDropPanel::~FloatingDropPanel() {
    launchTimer_.stop();
}

int FloatingDropPanel::fittedHeight(int width) const {
    return std::max(view_->heightForWidth(width), minimumPanelHeight);
}

QRect FloatingDropPanel::targetFrame(const QRect& s, const QRect& v, const std::function<int(int)>& heightForWidth) {
    const int w = std::min(std::max(s.width() - sidebarWidth, 240), v.width() - 2 * screenInset);
    const int h = heightForWidth(w);
    int x = s.x() + sidebarWidth;
    int y = s.y() + s.height();  // the panel's top meets the window's bottom
    x = std::max(std::min(x, v.x() + v.width() - w - screenInset), v.x() + screenInset);
    // When the area is too small, keeping clear of the bottom edge wins.
    y = std::min(std::max(y, v.y() + screenInset), v.y() + v.height() - h - screenInset);
    return QRect(x, y, w, h);
}

double FloatingDropPanel::launchProgress(double seconds) {
    const double t = std::max(seconds, 0.0);
    const double omega = 2 * std::numbers::pi / animationResponse;
    const double p = 1 - std::exp(-omega * t) * (1 + omega * t);
    return std::clamp(p, 0.0, 1.0);
}

QRect FloatingDropPanel::curvedFrame(const QRect& a, const QRect& b, double p) {
    const double width = a.width() + p * (b.width() - a.width());
    const double height = a.height() + p * (b.height() - a.height());
    const QPointF p0 = QRectF(a).center();
    const QPointF p2 = QRectF(b).center();
    const double distance = std::hypot(p2.x() - p0.x(), p2.y() - p0.y());
    const double arc = std::clamp(0.18 * distance, 44.0, 140.0);
    const QPointF p1((p0.x() + p2.x()) / 2, std::min(p0.y(), p2.y()) - arc);  // bulges upwards
    const double u = 1 - p;
    const QPointF centre = u * u * p0 + 2 * p * u * p1 + p * p * p2;
    return QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height).toRect();
}

QRect FloatingDropPanel::visibleAreaFor(const QRect& settingsFrame) const {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(settingsFrame)) {
            return DisplayServer::usableArea(screen);
        }
    }
    return settingsFrame;
}

void FloatingDropPanel::stopLaunch() {
    launchTimer_.stop();
    isAnimatingLaunch_ = false;
}

void FloatingDropPanel::orderFront() {
    QWidget::show();
    raise();
}

void FloatingDropPanel::show(const QRect& rect) {
    stopLaunch();
    setWindowOpacity(1.0);
    // Whole and readable where the flow began: here the settings window it
    // would fly to may never appear, so the panel does not wait small for it.
    QRect frame(0, 0, width(), fittedHeight(width()));
    frame.moveCenter(rect.center());
    if (QScreen* screen = QGuiApplication::screenAt(rect.center())) {
        const QRect area = DisplayServer::usableArea(screen).adjusted(screenInset, screenInset, -screenInset, -screenInset);
        frame.moveLeft(std::max(std::min(frame.x(), area.x() + area.width() - frame.width()), area.x()));
        frame.moveTop(std::max(std::min(frame.y(), area.y() + area.height() - frame.height()), area.y()));
    }
    setGeometry(frame);
    orderFront();
}

void FloatingDropPanel::present(const QRect& source, const QRect& settingsFrame) {
    launchTimer_.stop();
    const QRect target =
        targetFrame(settingsFrame, visibleAreaFor(settingsFrame), [this](int w) { return fittedHeight(w); });
    if (source.isEmpty()) {
        isAnimatingLaunch_ = false;
        setWindowOpacity(1.0);
        setGeometry(target);
        orderFront();
        return;
    }
    isAnimatingLaunch_ = true;
    QRect from(0, 0, std::max(source.width(), int(std::lround(minimumLaunchScale * width()))),
               std::max(source.height(), int(std::lround(minimumLaunchScale * height()))));
    from.moveCenter(source.center());
    launchFromFrame_ = from;
    launchToFrame_ = target;
    launchClock_.start();
    setWindowOpacity(initialAlpha);
    setGeometry(from);
    orderFront();
    stepLaunchAnimation();
    launchTimer_.start();
}

void FloatingDropPanel::stepLaunchAnimation() {
    const double t = launchClock_.isValid() ? launchClock_.nsecsElapsed() / 1e9 : animationDuration;
    if (t >= animationDuration) {
        stopLaunch();
        setWindowOpacity(1.0);
        setGeometry(launchToFrame_);
        return;
    }
    const double p = launchProgress(t);
    setWindowOpacity(initialAlpha + p * (1.0 - initialAlpha));
    setGeometry(curvedFrame(launchFromFrame_, launchToFrame_, p));
}

void FloatingDropPanel::snap(const QRect& settingsFrame) {
    const QRect target =
        targetFrame(settingsFrame, visibleAreaFor(settingsFrame), [this](int w) { return fittedHeight(w); });
    if (isAnimatingLaunch_) {
        launchToFrame_ = target;  // the flight ends at the new place
        return;
    }
    launchTimer_.stop();
    setGeometry(target);
    orderFront();
}

void FloatingDropPanel::updateLocaleIdentifier(const std::optional<QString>& identifier) {
    if (identifier == localeIdentifier_) {
        return;
    }
    localeIdentifier_ = identifier;
    if (controller_) {
        view_->setLocaleIdentifier(identifier);
        resize(width(), fittedHeight(width()));
    }
}

void FloatingDropPanel::setDragging(bool dragging) {
    // The input shape changes on the native window as it stands: setting the
    // widget's flags would hide the panel and make its window anew.
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowTransparentForInput, dragging);
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle()) {
        window->setFlags(flags);
    }
    setWindowOpacity(dragging ? 0.72 : 1.0);
    if (dragging) {
        lower();
    } else {
        orderFront();
    }
}

void FloatingDropPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Presses are seen where they reach the window, before any part of the
    // guide (the card among them) takes them; installed once per window.
    if (QWindow* window = windowHandle()) {
        window->installEventFilter(this);
    }
}

bool FloatingDropPanel::eventFilter(QObject* watched, QEvent* event) {
    // A left or right press anywhere on the guide first brings the settings
    // window forward with the guide above it, then goes where it was aimed.
    if (event->type() == QEvent::MouseButtonPress && watched == windowHandle() && controller_) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton || button == Qt::RightButton) {
            DesktopSettings::activate();
            orderFront();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FloatingDropPanel::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (controller_) {
        DesktopSettings::activate();
        orderFront();
    }
}
