/*
 * Builds the application's long-lived services, links them and starts the history cleanup. The
 * constructor makes the members in a fixed order, setupDependencies then connects those that need
 * one another, and only after that does the cleanup run. The storage services are shared objects
 * handed to several users, while most window and input services belong to the container alone and
 * are passed on as plain pointers. One container can be registered as the shared instance through
 * setShared.
 */
#include "Services/Services.h"

#include "Services/ActionsPanelManager.h"
#include "Views/Actions/ActionsPanelView.h"
#include "Services/CatCompanionWindowManager.h"
#include "Services/ClipRecordStorageService.h"
#include "Services/ClipSpaceStorageService.h"
#include "Services/ColorSamplerService.h"
#include "Services/DefaultLinkMediaEnrichment.h"
#include "Services/DockIconVisibilityService.h"
#include "Services/GlobalShortcutsService.h"
#include "Services/HistoryCleanupService.h"
#include "Services/IgnoreAppsService.h"
#include "Services/LanguageService.h"
#include "Services/MainWindowClickOutsideMonitor.h"
#include "Services/MainWindowManager.h"
#include "Services/MenuBarService.h"
#include "Services/PasteService.h"
#include "Services/PasteboardMonitor.h"
#include "Services/SoftwareUpdateService.h"
#include "Services/SoundEffectService.h"
#include "Services/UsageStatsStorageService.h"
#include "Storage/ClipRecordQueries.h"
#include "Storage/ModelContainer.h"
#include "Utils/Logging.h"
#include "States/AppState.h"
#include "Views/Cards/ClipRecordDetailPopoverView.h"
#include "Views/MainWindow/ClipRecordPopoverWindow.h"

#include <QPointer>

PELU_LOGGING_CATEGORY(lcServices, "services")

namespace {
// A single static slot, returned by reference so that the accessors below can both read and set
// it. It starts as null, and reading it never creates a container.
Services*& sharedServices() {
    static Services* services = nullptr;
    return services;
}
}  // namespace

Services* Services::shared() { return sharedServices(); }

void Services::setShared(Services* services) { sharedServices() = services; }

Services::Services(std::shared_ptr<ModelContainer> modelContainer, AppState* state) {
    qCInfo(lcServices) << "🔧 初始化服务容器";
    // The query object and the storage services below are given the same model container, so they
    // work on one store.
    modelContext = std::make_shared<ClipRecordQueries>(modelContainer);
    appState = state;

    // The order is observable: members read their settings and start their
    // observers as they are made, the pasteboard monitor takes the clipboard's
    // current content as handled, and the global shortcuts work from their step on.
    ignoreAppsService = std::make_unique<IgnoreAppsService>();
    soundEffectService = std::make_unique<SoundEffectService>();
    linkMediaEnrichment = std::make_shared<DefaultLinkMediaEnrichment>();
    clipRecordStorageService = std::make_shared<ClipRecordStorageService>(modelContainer);
    // Takes the clip storage made just above, so that one has to come first. It is only
    // constructed here and is started after the linking.
    historyCleanupService =
        std::make_unique<HistoryCleanupService>(clipRecordStorageService, HistoryCleanupService::defaultCleanupInterval);
    clipSpaceStorageService = std::make_shared<ClipSpaceStorageService>(modelContainer);
    usageStatsStorageService = std::make_shared<UsageStatsStorageService>(modelContainer);
    pasteboardMonitor = std::make_unique<PasteboardMonitor>();
    mainWindowManager = std::make_unique<MainWindowManager>(modelContext, appState);
    actionsPanelManager = std::make_unique<ActionsPanelManager>(appState);
    catCompanionWindowManager = std::make_unique<CatCompanionWindowManager>();
    pasteService = std::make_unique<PasteService>();
    mainWindowClickOutsideMonitor = std::make_unique<MainWindowClickOutsideMonitor>();
    menuBarService = std::make_unique<MenuBarService>();
    dockIconVisibilityService = std::make_unique<DockIconVisibilityService>();
    // Needs both storage services and the sound service, which must exist by now; the sound
    // service is passed as a plain pointer and stays owned by this container.
    colorSamplerService = std::make_unique<ColorSamplerService>(clipRecordStorageService, usageStatsStorageService,
                                                                soundEffectService.get());
    globalShortcutsService = std::make_unique<GlobalShortcutsService>();
    languageService = std::make_unique<LanguageService>();
    softwareUpdateService = std::make_unique<SoftwareUpdateService>();

    // Linking waits until the members exist, because a get() on one not yet made would hand out
    // null. The cleanup starts last, with the clip storage already linked.
    setupDependencies();
    historyCleanupService->start();
    qCInfo(lcServices) << "✅ 服务容器初始化完成";
}

Services::~Services() {
    // Clears the slot only if it holds this container, so destroying another one leaves the
    // registered one in place. The members are destroyed after this body, and by then shared()
    // already returns null.
    if (sharedServices() == this) {
        sharedServices() = nullptr;
    }
}

void Services::setupDependencies() {
    // The hooks get the paste service as a plain pointer, which is valid only as long as this
    // container keeps it.
    actionsPanelManager->setHooks(ActionsPanelManager::applicationHooks(clipRecordStorageService, pasteService.get()));
    // The main window manager plays the part of the focus hand-off. Without this link a paste
    // would still write the clipboard but would have no target to wait for.
    pasteService->setMainWindowManager(mainWindowManager.get());
    pasteService->setUsageStatsStorageService(usageStatsStorageService);
    pasteService->setClipRecordStorageService(clipRecordStorageService);

    // The clip storage and the pasteboard monitor share one enrichment object.
    clipRecordStorageService->setLinkMediaEnrichment(linkMediaEnrichment);
    pasteboardMonitor->setLinkMediaEnrichment(linkMediaEnrichment);
    pasteboardMonitor->setIgnoreAppsService(ignoreAppsService.get());
    pasteboardMonitor->setSoundEffectService(soundEffectService.get());
    pasteboardMonitor->setClipRecordStorageService(clipRecordStorageService);
    pasteboardMonitor->setUsageStatsStorageService(usageStatsStorageService);

    // These links are public members set directly, so they stay unset until this point.
    mainWindowManager->usageStatsStorageService = usageStatsStorageService;
    mainWindowManager->catCompanionWindowManager = catCompanionWindowManager.get();

    mainWindowClickOutsideMonitor->mainWindowManager = mainWindowManager.get();

    // The cards' detail popover shows the full detail view of its clip.
    QPointer<AppState> state = appState;
    // The factory can be called long after this method returned. It holds the application state
    // through a QPointer, so a view made after the state was destroyed gets null instead of a
    // dangling pointer.
    ClipRecordDetailPopoverContent::setFactory(
        [state](const ClipRecord& record) -> QWidget* { return new ClipRecordDetailPopoverView(record, state.data()); });
}
