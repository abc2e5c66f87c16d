#include "Views/Detail/ClipRecordDetailKeyMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

ClipRecordDetailKeyMonitor::ClipRecordDetailKeyMonitor(QWidget* view, std::function<bool()> isEnabled,
                                                       std::function<void()> onSpace)
    : QObject(view), view_(view), isEnabled_(std::move(isEnabled)), onSpace_(std::move(onSpace)) {
    if (qApp) {
        qApp->installEventFilter(this);
        installed_ = true;
    }
}

ClipRecordDetailKeyMonitor::~ClipRecordDetailKeyMonitor() {
    if (installed_ && qApp) {
        qApp->removeEventFilter(this);
    }
}

bool ClipRecordDetailKeyMonitor::isPlainSpace(const QKeyEvent* event) {
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return event->key() == Qt::Key_Space && held == Qt::NoModifier;
}

bool ClipRecordDetailKeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    // One press reaches the application filter once per receiver it travels
    // through; only look at the one sent to a widget's window (not a menu of
    // its own, which takes its keys).
    if (!watched->isWidgetType() || qobject_cast<QMenu*>(watched) ||
        qobject_cast<QMenu*>(static_cast<QWidget*>(watched)->window())) {
        return false;
    }
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (!isPlainSpace(keyEvent)) {
        return false;
    }
    if (!isEnabled_ || !isEnabled_() || !view_ || !view_->window() || !view_->window()->isVisible()) {
        return false;
    }
    if (keyEvent->isAutoRepeat()) {
        keyEvent->accept();
        return true;
    }
    keyEvent->accept();
    // Closing may delete this monitor: run a copy and touch nothing after.
    if (const auto onSpace = onSpace_) {
        onSpace();
    }
    return true;
}
