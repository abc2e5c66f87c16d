#include "Views/Panel/NonactivatingPanel.h"

#include "Platform/Workspace/Workspace.h"

#include <QApplication>
#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {
xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

quint32 currentInputFocus(xcb_connection_t* c) {
    auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const quint32 focus = reply ? reply->focus : 0;
    free(reply);
    return focus;
}
}  // namespace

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

bool NonactivatingPanel::isCompositing() {
    xcb_connection_t* c = x11Connection();
    if (!c) {
        return false;
    }
    const QByteArray name = "_NET_WM_CM_S0";
    auto* atomReply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atomReply) {
        return false;
    }
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atomReply->atom), nullptr);
    const bool compositing = owner && owner->owner != XCB_NONE;
    free(owner);
    free(atomReply);
    return compositing;
}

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
    xcb_connection_t* c = x11Connection();
    if (c && !isVisible()) {
        focusBeforeShow_ = currentInputFocus(c);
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
    xcb_connection_t* c = x11Connection();
    if (c && hadKeyboard && focusBeforeShow_ != 0 && focusBeforeShow_ != XCB_INPUT_FOCUS_POINTER_ROOT) {
        // Hand the keyboard back to the window that had it. A window that is
        // gone by now makes the request fail harmlessly.
        xcb_void_cookie_t cookie = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, focusBeforeShow_,
                                                               XCB_CURRENT_TIME);
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            free(error);
        }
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
    xcb_connection_t* c = x11Connection();
    if (!translucent_ || !c || !testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    const QByteArray name = "_KDE_NET_WM_BLUR_BEHIND_REGION";
    auto* atomReply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atomReply) {
        return;
    }
    QList<quint32> values;
    for (const QRect& rect : blurRegion(size())) {
        values << quint32(rect.x()) << quint32(rect.y()) << quint32(rect.width()) << quint32(rect.height());
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(winId()), atomReply->atom, XCB_ATOM_CARDINAL, 32,
                        uint32_t(values.size()), values.constData());
    xcb_flush(c);
    free(atomReply);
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
