#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one way to bring up the "preferences" and "statistics" windows: an open
// window of that identifier comes to the front; only when none exists is it
// opened through the caller's operation.
namespace WindowPresenter {

// The window's identifier is its object name.
void showWindow(const QString& id, const std::function<void()>& openWindow);

// The first top-level window, in the application's window order, whose identifier is `id`.
QWidget* findWindow(const QString& id);

}  // namespace WindowPresenter
