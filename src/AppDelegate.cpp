/*
 * Runs the launch, reopen and termination sequences by calling the shared services in a fixed
 * order. Launch seeds the store if there is one, shows the main panel unless this is a login
 * start, then starts the services that run in the background. Reopening always shows the panel,
 * and termination stops the monitors. Launch and reopen reach the window through the same pair of
 * actions.
 */
#include "AppDelegate.h"

#include "Platform/LoginItem/LoginItem.h"
#include "Services/DockIconVisibilityService.h"
#include "Services/GlobalShortcutsService.h"
#include "Services/MainWindowClickOutsideMonitor.h"
#include "Services/MainWindowManager.h"
#include "Services/MenuBarService.h"
#include "Services/PasteboardMonitor.h"
#include "Services/SeedDataService.h"
#include "Services/Services.h"
#include "Utils/Logging.h"

PELU_LOGGING_CATEGORY(lcAppDelegate, "app-delegate")

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

ApplicationIconActivationCoordinator& AppDelegate::coordinator() {
    // Built at the first request and kept. The lambdas capture nothing and look the services up on
    // each call, so building the pair touches no service.
    if (!applicationIconActivationCoordinator_) {
        applicationIconActivationCoordinator_ = ApplicationIconActivationCoordinator{
            [] { Services::shared()->mainWindowManager->createIfNeeded(); },
            [] { Services::shared()->mainWindowManager->show(false); },
        };
    }
    return *applicationIconActivationCoordinator_;
}

void AppDelegate::applicationDidFinishLaunching() {
    qCInfo(lcAppDelegate) << "🚀 Pelu 应用已启动";
    // Without a container the seeding is skipped and the rest of the launch goes on.
    if (modelContainer) {
        // Inserted on the first launch only; nobody waits for it.
        SeedDataService seedData(modelContainer, true);
        // Enrichment is optional for seeding, but has to be handed over before seed() is called.
        if (Services* services = Services::shared()) {
            seedData.setLinkMediaEnrichment(services->linkMediaEnrichment);
        }
        seedData.seed(false);
    }
    ApplicationIconActivationCoordinator& actions = coordinator();
    // A login start keeps the panel hidden, and it is built at its first
    // show: a Pelu that waits in the tray holds none of its views.
    if (!LoginItem::shared().launchedFromLoginItem()) {
        actions.createMainWindowIfNeeded();
        actions.showMainWindow();
    }
    Services* services = Services::shared();
    services->menuBarService->setup();
    services->dockIconVisibilityService->start();
    services->pasteboardMonitor->startMonitoring(0.5);
    services->mainWindowClickOutsideMonitor->start();
}

bool AppDelegate::applicationShouldHandleReopen() {
    qCInfo(lcAppDelegate) << "🪟 用户重新打开应用，展示主面板";
    ApplicationIconActivationCoordinator& actions = coordinator();
    actions.createMainWindowIfNeeded();
    actions.showMainWindow();
    // False in every case, since the panel has already been shown here.
    return false;
}

// Has to run while Services::shared() still returns the services, because every stop goes through
// it.
void AppDelegate::applicationWillTerminate() {
    Services* services = Services::shared();
    services->pasteboardMonitor->stopMonitoring();
    services->globalShortcutsService->unregister();
    services->mainWindowClickOutsideMonitor->stop();
    services->dockIconVisibilityService->stop();
}
