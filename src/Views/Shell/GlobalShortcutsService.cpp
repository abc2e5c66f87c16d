/*
 * Ties two global shortcuts to their actions, showing or hiding the main window and picking a
 * colour from the screen. Each handler only logs and queues its work on the event loop, where it
 * looks up the services afresh. The handlers capture nothing, so they do not depend on this object
 * staying alive.
 */
#include "Views/Shell/GlobalShortcutsService.h"

#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Services/ColorSamplerService.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "Base/Logging.h"

#include <QCoreApplication>
#include <QTimer>

PELU_LOGGING_CATEGORY(lcGlobalShortcuts, "global-shortcuts")

GlobalShortcutsService::GlobalShortcutsService(QObject* parent) : QObject(parent) {
    // Clears the shared registry first, so creating the service again does not leave two handlers
    // on one shortcut.
    unregister();
    registerHandlers();
}

void GlobalShortcutsService::registerHandlers() {
    ShortcutRegistry& registry = ShortcutRegistry::shared();
    registry.onKeyDown(ShortcutName::activateApp(), [] {
        qCInfo(lcGlobalShortcuts) << "⌨️ Activate Pelu shortcut triggered";
        // Decided when the queued call runs, not when the key went down.
        QTimer::singleShot(0, qApp, [] {
            Services* services = Services::shared();
            // The services may not exist yet or may be gone already; the key press then has no
            // effect.
            if (!services || !services->mainWindowManager) {
                return;
            }
            MainWindowManager* manager = services->mainWindowManager.get();
            if (manager->isMainWindowVisible()) {
                manager->hide(true, true);
            } else {
                manager->show(true);
            }
        });
    });
    registry.onKeyDown(ShortcutName::pickColorFromScreen(), [] {
        qCInfo(lcGlobalShortcuts) << "⌨️ Pick color shortcut triggered";
        QTimer::singleShot(0, qApp, [] {
            if (Services* services = Services::shared(); services && services->colorSamplerService) {
                services->colorSamplerService->pickColorFromScreen();
            }
        });
    });
}

void GlobalShortcutsService::unregister() {
    // This empties the whole shared registry, including handlers added from elsewhere.
    ShortcutRegistry::shared().removeAllHandlers();
    qCInfo(lcGlobalShortcuts) << "🧹 All keyboard shortcut handlers removed";
}
