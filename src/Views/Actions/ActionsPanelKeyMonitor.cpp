#include "Views/Actions/ActionsPanelKeyMonitor.h"

#include <QApplication>
#include <QKeyEvent>

ActionsPanelKeyMonitor::ActionsPanelKeyMonitor(QWidget *view) : QObject(view), view(view)
{
    qApp->installEventFilter(this);
}

ActionsPanelKeyMonitor::~ActionsPanelKeyMonitor()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

namespace {

bool isReturnKey(const QKeyEvent &event)
{
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return true;
    const QString text = event.text();
    return !text.isEmpty() && (text[0] == QChar(0x0D) || text[0] == QChar(0x0A));
}

} // namespace

bool ActionsPanelKeyMonitor::isCommandReturn(const QKeyEvent &event)
{
    return event.modifiers().testFlag(Qt::ControlModifier) && isReturnKey(event);
}

bool ActionsPanelKeyMonitor::isHandledKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Up || event.key() == Qt::Key_Down || event.key() == Qt::Key_Escape
           || isReturnKey(event);
}

bool ActionsPanelKeyMonitor::isActive() const
{
    return isEnabled && view && view->window() && view->window()->isVisible();
}

bool ActionsPanelKeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // Only events aimed at widgets: the same key event is also offered to the
    // window's backing objects, and must act once.
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep application shortcuts (such as an Escape shortcut of the main panel)
        // from taking the keys this panel handles; the key press then comes here.
        auto *key = static_cast<QKeyEvent *>(event);
        if (isActive() && isHandledKey(*key)) {
            key->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress || !isActive())
        return false;
    return handle(*static_cast<QKeyEvent *>(event));
}

bool ActionsPanelKeyMonitor::handle(const QKeyEvent &event)
{
    auto call = [](const auto &callback, auto... args) {
        if (callback)
            callback(args...);
    };
    if (event.key() == Qt::Key_Up) {
        call(onMove, -1);
        return true;
    }
    if (event.key() == Qt::Key_Down) {
        call(onMove, 1);
        return true;
    }
    if (event.key() == Qt::Key_Escape) {
        call(onCancel);
        return true;
    }
    if (isCommandReturn(event)) {
        call(onSaveAndSubmit);
        return true;
    }
    if (isReturnKey(event)) {
        call(onSubmit);
        return true;
    }
    return false;
}
