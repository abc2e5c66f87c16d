#pragma once

#include <memory>

class ActionsPanelManager;
class AppState;
class CatCompanionWindowManager;
class ClipRecordQueries;
class ClipRecordStorageService;
class LinkMediaEnrichment;
class ClipSpaceStorageService;
class ColorSamplerService;
class TaskbarVisibilityService;
class GlobalShortcutsService;
class HistoryCleanupService;
class IgnoreAppsService;
class LanguageService;
class MainWindowClickOutsideMonitor;
class MainWindowManager;
class TrayService;
class ModelContainer;
class PasteService;
class ClipboardMonitor;
class SoftwareUpdateService;
class SoundEffectService;
class UsageStatsStorageService;

// The process-wide service container: creates one instance of every service
// in a fixed order, wires the weak back-references between them, starts the
// history clean-up and lives until the process ends. Components that are not
// views reach each other through Services::shared().
class Services final {
public:
    Services(std::shared_ptr<ModelContainer> modelContainer, AppState* appState);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The one container; empty until the application entry sets it.
    static Services* shared();
    static void setShared(Services* services);

    std::shared_ptr<ClipRecordQueries> modelContext;
    AppState* appState = nullptr;
    std::unique_ptr<ClipboardMonitor> clipboardMonitor;
    std::unique_ptr<PasteService> pasteService;
    std::unique_ptr<IgnoreAppsService> ignoreAppsService;
    std::unique_ptr<MainWindowManager> mainWindowManager;
    std::unique_ptr<MainWindowClickOutsideMonitor> mainWindowClickOutsideMonitor;
    std::unique_ptr<SoundEffectService> soundEffectService;
    // Page and video look-ups for the clip store's background jobs.
    std::shared_ptr<LinkMediaEnrichment> linkMediaEnrichment;
    std::shared_ptr<ClipRecordStorageService> clipRecordStorageService;
    std::unique_ptr<HistoryCleanupService> historyCleanupService;
    std::shared_ptr<ClipSpaceStorageService> clipSpaceStorageService;
    std::shared_ptr<UsageStatsStorageService> usageStatsStorageService;
    std::unique_ptr<TrayService> trayService;
    std::unique_ptr<TaskbarVisibilityService> taskbarVisibilityService;
    std::unique_ptr<ColorSamplerService> colorSamplerService;
    std::unique_ptr<GlobalShortcutsService> globalShortcutsService;
    std::unique_ptr<LanguageService> languageService;
    std::unique_ptr<ActionsPanelManager> actionsPanelManager;
    std::unique_ptr<CatCompanionWindowManager> catCompanionWindowManager;
    std::unique_ptr<SoftwareUpdateService> softwareUpdateService;

private:
    void setupDependencies();
};
