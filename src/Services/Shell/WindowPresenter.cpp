/*
 * Finds a top-level window by its object name and fronts it, running the caller's opener only when
 * none is found.
 */
#include "Services/Shell/WindowPresenter.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace WindowPresenter {

namespace {
void bringToFront(QWidget* window) {
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->show();
    window->raise();
    window->activateWindow();
}
}  // namespace

QWidget* findWindow(const QString& id) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // An empty id matches nothing, so a window without an object name is not picked by
        // accident.
        if (window->isWindow() && !id.isEmpty() && window->objectName() == id) {
            return window;
        }
    }
    return nullptr;
}

void showWindow(const QString& id, const std::function<void()>& openWindow) {
    if (QWidget* window = findWindow(id)) {
        bringToFront(window);
        return;
    }
    if (openWindow) {
        openWindow();
    }
    // Once the opening is done, front whatever window it made.
    QTimer::singleShot(0, qApp, [id] {
        // Looked up afresh, since the opener returns no window; if none carries the id by now,
        // nothing happens.
        if (QWidget* window = findWindow(id)) {
            bringToFront(window);
        }
    });
}

}  // namespace WindowPresenter
