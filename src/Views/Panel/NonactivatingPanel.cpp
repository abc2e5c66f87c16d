#include "Views/Panel/NonactivatingPanel.h"

#include "Platform/Windows/DisplayServer.h"
#include "Platform/Workspace/Workspace.h"

#include <QApplication>
#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

NonactivatingPanel::NonactivatingPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    translucent_ = isCompositing();
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setFocusPolicy(Qt::StrongFocus);
    // A press inside the panel gives it the keyboard, as long as it may take it.
    qApp->installEventFilter(this);
}

NonactivatingPanel::~NonactivatingPanel() = default;

bool NonactivatingPanel::isCompositing() { return DisplayServer::isCompositing(); }

void NonactivatingPanel::recordActiveAppAndEnableKeyWindow() {
    previousActiveAppBeforeShow_ = Workspace::shared().frontmostApplication();
    allowsKeyWindow_ = true;
}

void NonactivatingPanel::disableKeyWindowForPaste() {
    previousActiveAppBeforePaste_ = Workspace::shared().frontmostApplication();
    allowsKeyWindow_ = false;
}

void NonactivatingPanel::focusOnPasteTargetApp() {
    if (auto target = getPasteTargetApp()) {
        Workspace::shared().activate(*target);
    }
}

void NonactivatingPanel::restoreKeyWindowAfterPaste() {
    allowsKeyWindow_ = true;
    previousActiveAppBeforeShow_.reset();
    previousActiveAppBeforePaste_.reset();
}

void NonactivatingPanel::orderFrontAndMakeKey() {
    if (!isVisible()) {
        focusBeforeShow_ = DisplayServer::inputFocus();
    }
    show();
    raise();
    if (allowsKeyWindow_) {
        activateWindow();
        raise();
    }
}

void NonactivatingPanel::orderOut() {
    const bool hadKeyboard = isKeyWindow();
    hide();
    if (hadKeyboard) {
        // Hand the keyboard back to the window that had it.
        DisplayServer::giveInputFocus(focusBeforeShow_);
    }
    focusBeforeShow_ = 0;
}

bool NonactivatingPanel::isKeyWindow() const {
    return isVisible() && windowHandle() && QGuiApplication::focusWindow() == windowHandle();
}

bool NonactivatingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && allowsKeyWindow_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && !isKeyWindow()) {
        activateWindow();
    }
    return false;
}

void NonactivatingPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMask();
    requestBlurBehind();
}

void NonactivatingPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    requestBlurBehind();
}

QList<QRect> NonactivatingPanel::blurRegion(const QSize& size) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 26, 26);
    const QRegion region(path.toFillPolygon().toPolygon());
    return QList<QRect>(region.begin(), region.end());
}

void NonactivatingPanel::requestBlurBehind() {
    // Compositors that blur what lies behind a window (KWin) read this
    // property: the rectangles of the panel's rounded outline. Others ignore
    // it, and without a compositor the panel is opaque and asks for nothing.
    if (!translucent_ || !testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    DisplayServer::setBlurBehindRegion(winId(), blurRegion(size()));
}

void NonactivatingPanel::updateMask() {
    // Without a compositor the corners cannot be transparent: clip the window
    // to its rounded outline instead.
    if (translucent_) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 26, 26);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}
