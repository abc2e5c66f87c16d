#pragma once

#include "Services/Store/ClipRecordStorageService.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class SettingsStore;

// Applies the history retention about once a day: erases the history clips
// created before the retention cut-off (clips in a space are only hidden).
// The time of the last sweep is kept in the settings (lastHistoryCleanupAt) so
// the rhythm survives restarts. Runs on the thread it lives on (the main
// thread) with a single-shot timer; the erasure itself runs on the clip store.
class HistoryCleanupService : public QObject {
    Q_OBJECT
public:
    static constexpr quint64 defaultCleanupInterval = 86'400'000'000'000ULL;  // 24 h in ns
    static constexpr quint64 minimumWait = 1'000'000'000ULL;                  // 1 s in ns

    HistoryCleanupService(std::shared_ptr<ClipRecordStorageService> clipRecordStorageService,
                          quint64 cleanupInterval = defaultCleanupInterval, QObject* parent = nullptr);
    // The same over another settings store (tests).
    HistoryCleanupService(std::shared_ptr<ClipRecordStorageService> clipRecordStorageService,
                          quint64 cleanupInterval, SettingsStore& settings, QObject* parent = nullptr);
    ~HistoryCleanupService() override;

    // Starts the loop; the first check runs at once. A second call does nothing.
    void start();
    bool isStarted() const { return m_started; }

    // Nanoseconds to wait before the next sweep, or 0 when one is due now (no
    // sweep recorded, or at least one interval has passed). The wait lies
    // between 1 s and one interval: a recorded time ahead of the clock never
    // delays the next sweep by more than one interval.
    static quint64 waitBeforeNextSweep(const std::optional<QDateTime>& lastCleanupAt, const QDateTime& now,
                                       quint64 cleanupInterval);

    // Replaces the clock (tests).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    // Milliseconds until the next check, -1 when none is scheduled (tests).
    int scheduledWaitMs() const { return m_timer.isActive() ? m_timer.interval() : -1; }

Q_SIGNALS:
    // After a sweep has finished and its time was stored.
    void sweepFinished();

private:
    void check();
    void schedule(quint64 waitNs);

    std::shared_ptr<ClipRecordStorageService> m_store;
    quint64 m_interval;
    SettingsStore& m_settings;
    std::function<QDateTime()> m_now;
    QTimer m_timer;
    bool m_started = false;
    bool m_sweeping = false;
};
