/*
 * Drives the services through the application's life: coordinator() supplies the window actions
 * for launch and reopen, and the service calls go through Services::shared(). At launch the login
 * item is brought up to date first, then come seeding, the panel, and the tray, taskbar and
 * clipboard services. Termination stops the monitors and drops the global shortcuts.
 */
#include "AppLifecycle.h"

#include "Platform/LoginItem/LoginItem.h"
#include "Views/Shell/TaskbarVisibilityService.h"
#include "Views/Shell/GlobalShortcutsService.h"
#include "Views/Shell/MainWindowClickOutsideMonitor.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/TrayService.h"
#include "Services/Capture/ClipboardMonitor.h"
#include "Services/Store/SeedDataService.h"
#include "Views/Shell/Services.h"
#include "Base/Logging.h"

// The log name comes from the string, not the function name: messages appear under the application
// id followed by ".app-delegate".
PELU_LOGGING_CATEGORY(lcAppLifecycle, "app-delegate")

AppLifecycle::AppLifecycle(QObject* parent) : QObject(parent) {}

ApplicationIconActivationCoordinator& AppLifecycle::coordinator() {
    if (!applicationIconActivationCoordinator_) {
        applicationIconActivationCoordinator_ = ApplicationIconActivationCoordinator{
            [] { Services::shared()->mainWindowManager->createIfNeeded(); },
            [] { Services::shared()->mainWindowManager->show(false); },
        };
    }
    return *applicationIconActivationCoordinator_;
}

void AppLifecycle::applicationDidFinishLaunching() {
    qCInfo(lcAppLifecycle) << "🚀 Pelu 应用已启动";
    // Comes before launchedFromLoginItem() is asked below.
    LoginItem::shared().followRunningProgram();
    // The container is a public member that the owner sets before launch; when it is null, only
    // the seeding is left out.
    if (modelContainer) {
        // Inserted on the first launch only; nobody waits for it.
        SeedDataService seedData(modelContainer, true);
        // The seeder is a local object that ends with this block, so its enrichment must be set
        // before seed() runs.
        if (Services* services = Services::shared()) {
            seedData.setLinkMediaEnrichment(services->linkMediaEnrichment);
        }
        seedData.seed(false);
    }
    ApplicationIconActivationCoordinator& actions = coordinator();
    // A login start keeps the panel hidden, and it is built at its first
    // show: a Pelu that waits in the tray holds none of its views.
    if (!LoginItem::shared().launchedFromLoginItem()) {
        // Creation comes first so that show() finds a window.
        actions.createMainWindowIfNeeded();
        actions.showMainWindow();
    }
    Services* services = Services::shared();
    services->trayService->setup();
    services->taskbarVisibilityService->start();
    services->clipboardMonitor->startMonitoring(0.5);
    services->mainWindowClickOutsideMonitor->start();
}

bool AppLifecycle::applicationShouldHandleReopen() {
    qCInfo(lcAppLifecycle) << "🪟 用户重新打开应用，展示主面板";
    // Also the first creation of the panel when a login start left it unbuilt.
    ApplicationIconActivationCoordinator& actions = coordinator();
    actions.createMainWindowIfNeeded();
    actions.showMainWindow();
    return false;
}

void AppLifecycle::applicationWillTerminate() {
    Services* services = Services::shared();
    services->clipboardMonitor->stopMonitoring();
    services->globalShortcutsService->unregister();
    services->mainWindowClickOutsideMonitor->stop();
    services->taskbarVisibilityService->stop();
}
