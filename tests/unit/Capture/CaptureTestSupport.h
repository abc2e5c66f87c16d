/*
 * Gives a capture test its own clipboard, workspace and store, so it can feed in copies and read
 * back the stored clips and usage events. Constructing the fixture points the process-wide
 * accessors at its own members, and destroying it clears them again. Two fixtures must not
 * overlap, since the second would replace what the first installed.
 */
#pragma once

#include "Models/UsageEvent.h"
#include "Platform/Clipboard/InMemoryClipboard.h"
#include "Platform/KeyEvents/InMemoryKeyEventPoster.h"
#include "Platform/Sound/InMemorySoundPlayer.h"
#include "Platform/Workspace/InMemoryWorkspace.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Storage/Clips/UsageEventTable.h"

#include <memory>

// In-memory clipboard, workspace, key poster and sound player installed as the
// process-wide ones, over a fresh in-memory store.
struct CaptureFixture {
    InMemoryClipboard clipboard;
    InMemoryWorkspace workspace;
    InMemoryKeyEventPoster keys;
    // Must stay above the three members below: members are initialised in declaration order, and
    // each of those takes this container.
    std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    std::shared_ptr<ClipRecordStorageService> clips = ClipRecordStorageService::create(container);
    std::shared_ptr<UsageStatsStorageService> usage = UsageStatsStorageService::create(container);
    ClipRecordQueries queries{container};

    static inline const RunningApplication editor{QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), 4100, 0x500001};
    static inline const RunningApplication vault{QStringLiteral("Vault"), QStringLiteral("org.example.Vault"), 4200, 0x600001};
    static inline const RunningApplication terminal{QStringLiteral("Terminal"), QStringLiteral("org.example.Terminal"), 4300, 0x700001};

    CaptureFixture() {
        Clipboard::setGeneral(&clipboard);
        Workspace::setShared(&workspace);
        KeyEventPoster::setShared(&keys);
        SoundPlayer::setFactory([]() -> std::unique_ptr<SoundPlayer> { return std::make_unique<InMemorySoundPlayer>(); });
        // These are static, so counts or a refusal left by an earlier test would otherwise carry
        // over.
        InMemorySoundPlayer::playCount = 0;
        InMemorySoundPlayer::playRequests = 0;
        InMemorySoundPlayer::refuseLoading = false;
        workspace.addApplication(editor);
        workspace.addApplication(vault);
        workspace.addApplication(terminal);
    }

    ~CaptureFixture() {
        // This body runs before the members are destroyed, so the accessors let go of them while
        // they still exist.
        Clipboard::setGeneral(nullptr);
        Workspace::setShared(nullptr);
        KeyEventPoster::setShared(nullptr);
        SoundPlayer::setFactory(nullptr);
        SettingsStore& settings = SettingsStore::shared();
        settings.remove(SettingsKeys::playSound);
        settings.remove(SettingsKeys::ignoreApps);
        settings.remove(SettingsKeys::saveRemoteClipboardContent);
    }

    QList<UsageEvent> usageEvents() {
        usage->recordSearch().waitForFinished();  // a barrier behind earlier events
        std::unique_ptr<StoreDatabase> db = container->openConnection(StoreDatabase::Mode::ReadOnly);
        QList<UsageEvent> events = UsageEventTable::fetch(*db);
        // Drops the barrier's own search event, and with it any search the test recorded itself.
        events.removeIf([](const UsageEvent& e) { return e.type == UsageEventType::search; });
        return events;
    }

    static ClipboardContent text(const QString& value) {
        // Both formats carry the same UTF-8 bytes: "é" becomes C3 A9 in each.
        return {{QStringLiteral("UTF8_STRING"), value.toUtf8()}, {QStringLiteral("text/plain"), value.toUtf8()}};
    }
};
