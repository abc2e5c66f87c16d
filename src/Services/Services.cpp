#include "Services/Services.h"

#include "Services/ClipRecordStorageService.h"
#include "Services/ClipSpaceStorageService.h"
#include "Services/DockIconVisibilityService.h"
#include "Services/GlobalShortcutsService.h"
#include "Services/LanguageService.h"
#include "Services/MainWindowClickOutsideMonitor.h"
#include "Services/MainWindowManager.h"
#include "Services/MenuBarService.h"
#include "Services/SoftwareUpdateService.h"
#include "Storage/ClipRecordQueries.h"
#include "Storage/ModelContainer.h"
#include "Utils/Logging.h"

PELU_LOGGING_CATEGORY(lcServices, "services")

namespace {
Services*& sharedServices() {
    static Services* services = nullptr;
    return services;
}
}  // namespace

Services* Services::shared() { return sharedServices(); }

void Services::setShared(Services* services) { sharedServices() = services; }

Services::Services(std::shared_ptr<ModelContainer> modelContainer, AppState* state) {
    qCInfo(lcServices) << "🔧 初始化服务容器";
    modelContext = std::make_shared<ClipRecordQueries>(modelContainer);
    appState = state;

    // The order is observable: members read their settings and start their
    // observers as they are made, and the global shortcuts work from their step on.
    clipRecordStorageService = std::make_shared<ClipRecordStorageService>(modelContainer);
    clipSpaceStorageService = std::make_shared<ClipSpaceStorageService>(modelContainer);
    mainWindowManager = std::make_unique<MainWindowManager>(appState);
    mainWindowClickOutsideMonitor = std::make_unique<MainWindowClickOutsideMonitor>();
    menuBarService = std::make_unique<MenuBarService>();
    dockIconVisibilityService = std::make_unique<DockIconVisibilityService>();
    globalShortcutsService = std::make_unique<GlobalShortcutsService>();
    languageService = std::make_unique<LanguageService>();
    softwareUpdateService = std::make_unique<SoftwareUpdateService>();

    setupDependencies();
    qCInfo(lcServices) << "✅ 服务容器初始化完成";
}

Services::~Services() {
    if (sharedServices() == this) {
        sharedServices() = nullptr;
    }
}

void Services::setupDependencies() {
    mainWindowClickOutsideMonitor->mainWindowManager = mainWindowManager.get();
}

void Services::startPasteboardMonitoring() {}

void Services::stopPasteboardMonitoring() {}

void Services::pickColorFromScreen() {
    qCWarning(lcServices) << "⚠️ 屏幕取色器不可用";
}
