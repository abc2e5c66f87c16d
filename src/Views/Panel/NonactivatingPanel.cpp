#include "Views/Panel/NonactivatingPanel.h"

#include "Platform/Windows/DisplayServer.h"
#include "Platform/Workspace/Workspace.h"
#include "Views/Panel/CompositedWindow.h"
#include "Views/Panel/MainWindowAppearance.h"
#include "Base/Logging.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

namespace {
PELU_LOGGING_CATEGORY(lcPanel, "main-window.panel")
}

NonactivatingPanel::NonactivatingPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Made with an alpha channel whether or not a compositor runs, so that
    // the panel turns see-through, or shaped, as one starts or stops without
    // making its window anew.
    setAttribute(Qt::WA_TranslucentBackground);
    CompositedWindow::follow(this, [this](bool compositing) {
        translucent_ = compositing;
        updateMask();
        requestBlurBehind();
        update();
    });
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
    // Qt learns late that the keyboard left: a window that took it a moment
    // ago (a file manager asked to show a file) may still count as ours here.
    const bool hadKeyboard = isKeyWindow();
    const WId own = winId();
    hide();
    if (hadKeyboard) {
        // Hand the keyboard back to the window that had it, unless another
        // window took it meanwhile.
        if (Workspace::shared().mayHandKeyboardBack(focusBeforeShow_, quint32(own))) {
            DisplayServer::giveInputFocus(focusBeforeShow_);
        } else {
            qCInfo(lcPanel) << "🔕 键盘已被其他窗口取走，不再交还焦点";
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

void NonactivatingPanel::paintEvent(QPaintEvent* event) {
    // Without a compositor nothing shows through the window: where the
    // content does not cover it (sliding in or out, fading) it shows its own
    // colour, not black.
    if (!translucent_) {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().brush(backgroundRole()));
    }
}

void NonactivatingPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    requestBlurBehind();
}

QList<QRect> NonactivatingPanel::blurRegion(const QSize& size) {
    const QRegion region = outline(size);
    return QList<QRect>(region.begin(), region.end());
}

QRegion NonactivatingPanel::outline(const QSize& size) {
    return CompositedWindow::roundedRegion(QRectF(QPointF(0, 0), QSizeF(size)), MainWindowAppearance::cornerRadius);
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
    // Without a compositor the corners cannot be transparent: shape the
    // window to its rounded outline instead.
    if (translucent_) {
        clearMask();
        return;
    }
    setMask(outline(size()));
}
