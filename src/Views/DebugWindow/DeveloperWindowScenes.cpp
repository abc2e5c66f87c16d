/*
 * Turns an identifier into a freshly built developer window, prepares it and returns it, leaving
 * the call to show() to the caller. An unknown identifier gives null. The debug panel receives a
 * callback that leads back into this same factory, which is how it brings up its sibling windows.
 */
#include "Views/DebugWindow/DeveloperWindowScenes.h"

#include "PeluApp.h"
#include "Views/Shell/WindowPresenter.h"
#include "Views/DebugWindow/CatSpriteDebugWindow.h"
#include "Views/DebugWindow/DatabaseWindow.h"
#include "Views/DebugWindow/DebugWindow.h"
#include "Views/DebugWindow/SettingsFileWindow.h"

QWidget* DeveloperWindowScenes::make(const QString& id, std::shared_ptr<ModelContainer> container) {
    QWidget* window = nullptr;
    if (id == QLatin1String("debug")) {
        // The lambda holds its own shared pointer, so windows opened later from the panel work on
        // the same container.
        window = new DebugWindow(container, [container](const QString& other) {
            // The application's own scenes first, then the developer windows;
            // an identifier that names neither opens nothing.
            if (other == QLatin1String("preferences") || other == QLatin1String("statistics")) {
                PeluApp::openWindow(other);
            } else if (QWidget* opened = make(other, container)) {
                opened->show();
            }
        });
    } else if (id == QLatin1String("database")) {
        window = new DatabaseWindow(std::move(container));
    } else if (id == QLatin1String("cat-sprite-debug")) {
        window = new CatSpriteDebugWindow();
    } else if (id == QLatin1String("userdefaults")) {
        window = new SettingsFileWindow();
    }
    if (window) {
        // No parent is passed above, so closing is what frees the window; a raw pointer kept
        // beyond that dangles.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(id);
        WindowPresenter::fitToScreen(window);
    }
    return window;
}
