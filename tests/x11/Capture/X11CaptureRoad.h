/*
 * Runs the clipboard monitor on the live X clipboard and lets a test wait for and count what comes
 * of each copy. A test calls startMonitor, makes a copy, waits for its clip or for the change to
 * be handled, then compares history, copy events and sound requests. The settings and the sound
 * factory are shared beyond these objects, so the destructors reset them for the next test.
 */
#pragma once

#include "Models/UsageEvent.h"
#include "Platform/Sound/InMemorySoundPlayer.h"
#include "Services/Capture/ClipboardMonitor.h"
#include "Services/Capture/IgnoreAppsService.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Clips/UsageEventTable.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "support/Reads.h"
#include "support/TestEnvironment.h"
#include "x11/Capture/X11CaptureSupport.h"

#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>

namespace capturetest {

// The capture road over the real X clipboard and an in-memory store.
struct X11Capture {
    std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    std::shared_ptr<ClipRecordStorageService> clips = ClipRecordStorageService::create(container);
    std::shared_ptr<UsageStatsStorageService> usage = UsageStatsStorageService::create(container);
    ClipRecordQueries queries{container};
    IgnoreAppsService ignoreApps;
    // Null until startMonitor. It is given a plain pointer to ignoreApps, so it is declared after
    // that member and destroyed before it.
    std::unique_ptr<ClipboardMonitor> monitor;
    qint64 handled = -1;  // the change count the monitor last handled

    void startMonitor() {
        monitor = std::make_unique<ClipboardMonitor>();
        // Connected before monitoring starts, so no handled change goes unrecorded. The lambda
        // writes through this, so the object must stay where it is.
        QObject::connect(monitor.get(), &ClipboardMonitor::changeHandled, [this](qint64 count) { handled = count; });
        monitor->setIgnoreAppsService(&ignoreApps);
        monitor->setClipRecordStorageService(clips);
        monitor->setUsageStatsStorageService(usage);
        monitor->startMonitoring(0.05);
    }

    ~X11Capture() {
        SettingsStore::shared().remove(SettingsKeys::ignoreApps);
        SettingsStore::shared().remove(SettingsKeys::saveRemoteClipboardContent);
    }

    // Waits until the monitor has handled the clipboard's current change.
    bool currentChangeHandled() {
        // The target is read once, so later changes do not move it: with now at 7, a handled count
        // of 8 also passes.
        const qint64 now = Clipboard::general().changeCount();
        return pelutest::waitUntil([&] { return handled >= now; }, std::chrono::seconds(60));
    }

    // Passes on more clips than asked for too, so a test that needs an exact number must compare
    // historyCount itself.
    bool waitForClips(int count) {
        return pelutest::waitUntil([&] { return queries.historyCount() >= count; }, std::chrono::seconds(60));
    }
    // After `pause` still only `kept` clips are kept; the next copy, made by
    // xclip, is then kept as the newest.
    void expectOnlyTheNextCopyKept(int kept, std::chrono::milliseconds pause, const QByteArray& text) {
        // qWait keeps the event loop running, so an unwanted clip has the chance to show up before
        // the count is checked.
        QTest::qWait(int(pause.count()));
        EXPECT_EQ(queries.historyCount(), kept);
        ASSERT_TRUE(capturetest::copyWithXclip(text));
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(waitForClips(kept + 1));
        EXPECT_EQ(newest().text, QString::fromUtf8(text));
    }
    ClipRecord newest() { return pelutest::storedRecord(queries, pelutest::elementOrFail(queries.history(1), 0, QStringLiteral("history")).id); }
};

// Counts the copy sounds instead of playing them, with the sound switched on.
struct CountedCopySounds {
    CountedCopySounds() {
        SoundPlayer::setFactory([]() -> std::unique_ptr<SoundPlayer> { return std::make_unique<InMemorySoundPlayer>(); });
        // The counter is static and carries over between tests unless reset.
        InMemorySoundPlayer::playRequests = 0;
        SettingsStore::shared().setValue(SettingsKeys::playSound, true);
    }
    ~CountedCopySounds() {
        SoundPlayer::setFactory(nullptr);
        SettingsStore::shared().remove(SettingsKeys::playSound);
    }
};

// Reads through a read-only connection of its own and counts only events of type copy, giving 0
// when there are none.
inline qsizetype copyEvents(ModelContainer& container) {
    std::unique_ptr<StoreDatabase> db = container.openConnection(StoreDatabase::Mode::ReadOnly);
    const QList<UsageEvent> events = UsageEventTable::fetch(*db);
    return std::count_if(events.begin(), events.end(), [](const UsageEvent& e) { return e.type == UsageEventType::copy; });
}

}  // namespace capturetest
