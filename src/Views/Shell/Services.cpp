/*
 * Builds the application's services and connects them. The constructor makes them one by one,
 * passing those already made to the constructors that need them; setupDependencies() then links
 * the rest through setters and public fields, and the history clean-up starts last. Services in
 * shared pointers are passed on as such, while those in unique pointers are passed on as raw
 * pointers and stay owned by the container. Constructing a container does not publish it: shared()
 * returns it only after setShared().
 */
#include "Views/Shell/Services.h"

#include "Views/Shell/ActionsPanelManager.h"
#include "Views/Actions/ActionsPanelView.h"
#include "Views/Cat/CatCompanionWindowManager.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Store/ClipSpaceStorageService.h"
#include "Services/ColorSamplerService.h"
#include "Services/Enrichment/DefaultLinkMediaEnrichment.h"
#include "Views/Shell/TaskbarVisibilityService.h"
#include "Views/Shell/GlobalShortcutsService.h"
#include "Services/Store/HistoryCleanupService.h"
#include "Services/Capture/IgnoreAppsService.h"
#include "Services/App/LanguageService.h"
#include "Views/Shell/MainWindowClickOutsideMonitor.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/TrayService.h"
#include "Views/Components/AccessibilityPermissionPromptPresenter.h"
#include "Services/Paste/AccessibilityPermissionService.h"
#include "Services/Paste/PasteService.h"
#include "Services/Capture/ClipboardMonitor.h"
#include "Services/App/SoftwareUpdateService.h"
#include "Services/Capture/SoundEffectService.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Base/Logging.h"
#include "States/AppState.h"
#include "Views/Detail/ClipRecordDetailPopoverView.h"
#include "Views/MainWindow/ClipRecordPopoverWindow.h"

#include <QPointer>

PELU_LOGGING_CATEGORY(lcServices, "services")

namespace {
// Returns a reference to the pointer itself, so that shared(), setShared() and the destructor all
// work on one slot, which starts out null.
Services*& sharedServices() {
    static Services* services = nullptr;
    return services;
}
}  // namespace

Services* Services::shared() { return sharedServices(); }

// Takes no ownership: the slot is a plain pointer, so storing a container here does not keep it
// alive, and replacing it does not delete the previous one.
void Services::setShared(Services* services) { sharedServices() = services; }

Services::Services(std::shared_ptr<ModelContainer> modelContainer, AppState* state) {
    qCInfo(lcServices) << "🔧 初始化服务容器";
    modelContext = std::make_shared<ClipRecordQueries>(modelContainer);
    appState = state;

    // The order is observable: members read their settings and start their
    // observers as they are made, the clipboard monitor takes the clipboard's
    // current content as handled, and the global shortcuts work from their step on.
    ignoreAppsService = std::make_unique<IgnoreAppsService>();
    soundEffectService = std::make_unique<SoundEffectService>();
    linkMediaEnrichment = std::make_shared<DefaultLinkMediaEnrichment>();
    // Has to exist before the clean-up service and the colour sampler, whose constructors take it.
    clipRecordStorageService = ClipRecordStorageService::create(modelContainer);
    historyCleanupService =
        std::make_unique<HistoryCleanupService>(clipRecordStorageService, HistoryCleanupService::defaultCleanupInterval);
    clipSpaceStorageService = std::make_shared<ClipSpaceStorageService>(modelContainer);
    usageStatsStorageService = std::make_shared<UsageStatsStorageService>(modelContainer);
    clipboardMonitor = std::make_unique<ClipboardMonitor>();
    mainWindowManager = std::make_unique<MainWindowManager>(modelContext, appState);
    actionsPanelManager = std::make_unique<ActionsPanelManager>(appState);
    catCompanionWindowManager = std::make_unique<CatCompanionWindowManager>();
    pasteService = std::make_unique<PasteService>();
    mainWindowClickOutsideMonitor = std::make_unique<MainWindowClickOutsideMonitor>();
    trayService = std::make_unique<TrayService>();
    taskbarVisibilityService = std::make_unique<TaskbarVisibilityService>();
    // Takes the clip store, the usage statistics and the sound effects made above; placed ahead of
    // them, it would be handed null pointers.
    colorSamplerService = std::make_unique<ColorSamplerService>(clipRecordStorageService, usageStatsStorageService,
                                                                soundEffectService.get());
    globalShortcutsService = std::make_unique<GlobalShortcutsService>();
    languageService = std::make_unique<LanguageService>();
    softwareUpdateService = std::make_unique<SoftwareUpdateService>();

    // Runs after the last member is made, because it dereferences several of them without a null
    // check.
    setupDependencies();
    historyCleanupService->start();
    qCInfo(lcServices) << "✅ 服务容器初始化完成";
}

Services::~Services() {
    // Clears the slot only while it names this container, so destroying another instance leaves
    // the current one published. The members are destroyed after this body, so by then shared() no
    // longer returns this container.
    if (sharedServices() == this) {
        sharedServices() = nullptr;
    }
}

void Services::setupDependencies() {
    actionsPanelManager->setHooks(ActionsPanelManager::applicationHooks(clipRecordStorageService, pasteService.get()));
    pasteService->setMainWindowManager(mainWindowManager.get());
    pasteService->setUsageStatsStorageService(usageStatsStorageService);
    pasteService->setClipRecordStorageService(clipRecordStorageService);

    // The clip store and the clipboard monitor share this one look-up object.
    clipRecordStorageService->setLinkMediaEnrichment(linkMediaEnrichment);
    clipboardMonitor->setLinkMediaEnrichment(linkMediaEnrichment);
    clipboardMonitor->setIgnoreAppsService(ignoreAppsService.get());
    clipboardMonitor->setSoundEffectService(soundEffectService.get());
    clipboardMonitor->setClipRecordStorageService(clipRecordStorageService);
    clipboardMonitor->setUsageStatsStorageService(usageStatsStorageService);

    mainWindowManager->usageStatsStorageService = usageStatsStorageService;
    // The companion manager is made after the window manager, so it is linked here and not through
    // the constructor. The receiving QPointer turns null when the companion manager is destroyed.
    mainWindowManager->catCompanionWindowManager = catCompanionWindowManager.get();

    mainWindowClickOutsideMonitor->mainWindowManager = mainWindowManager.get();

    // The paste question is asked in the prompt window.
    AccessibilityPermissionService::setStandardPrompt([] {
        // The presenter lives for one modal run, whose result becomes the answer to the permission
        // question.
        AccessibilityPermissionPromptPresenter presenter;
        return presenter.runModal();
    });

    // The cards' detail popover shows the full detail view of its clip.
    QPointer<AppState> state = appState;
    // The factory captures a QPointer and not the container, so once the state object is gone a
    // new detail view gets null instead of a dangling pointer.
    ClipRecordDetailPopoverContent::setFactory(
        [state](const ClipRecord& record) -> QWidget* { return new ClipRecordDetailPopoverView(record, state.data()); });
}
