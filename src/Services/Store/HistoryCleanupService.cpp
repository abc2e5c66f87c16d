/*
 * Runs a loop on one single-shot timer: start() arms it, each timeout enters check(), and check()
 * either re-arms it for the time still left or sweeps and re-arms it for a full interval. The
 * stored time of the last sweep decides which, so a timeout that comes early does no harm. While
 * an erasure is under way no timer is armed; its completion starts the next round.
 */
#include "Services/Store/HistoryCleanupService.h"

#include "Storage/Settings/SettingsStore.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

HistoryCleanupService::HistoryCleanupService(std::shared_ptr<ClipRecordStorageService> clipRecordStorageService,
                                             quint64 cleanupInterval, QObject* parent)
    : HistoryCleanupService(std::move(clipRecordStorageService), cleanupInterval, SettingsStore::shared(), parent) {}

HistoryCleanupService::HistoryCleanupService(std::shared_ptr<ClipRecordStorageService> clipRecordStorageService,
                                             quint64 cleanupInterval, SettingsStore& settings, QObject* parent)
    : QObject(parent), m_store(std::move(clipRecordStorageService)),
      m_interval(std::max<quint64>(cleanupInterval, minimumWait)), m_settings(settings),
      m_now([] { return QDateTime::currentDateTimeUtc(); }) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &HistoryCleanupService::check);
}

HistoryCleanupService::~HistoryCleanupService() { m_timer.stop(); }

quint64 HistoryCleanupService::waitBeforeNextSweep(const std::optional<QDateTime>& lastCleanupAt,
                                                   const QDateTime& now, quint64 cleanupInterval) {
    if (!lastCleanupAt || !lastCleanupAt->isValid()) return 0;
    const qint64 elapsedMs = lastCleanupAt->msecsTo(now);  // negative when the stored time lies ahead
    // With a 24 h interval this is 86,400,000 ms; a sweep 20 h ago (72,000,000 ms) leaves
    // 14,400,000 ms, so the result is 4 h in nanoseconds.
    const quint64 intervalMs = cleanupInterval / 1'000'000ULL;
    if (elapsedMs >= 0 && static_cast<quint64>(elapsedMs) >= intervalMs) return 0;
    // A time ahead of the clock (it was set back) counts as a sweep just now.
    const quint64 remainingMs = elapsedMs < 0 ? intervalMs : intervalMs - static_cast<quint64>(elapsedMs);
    const quint64 remainingNs = std::min(remainingMs * 1'000'000ULL, cleanupInterval);
    // A remainder of 300 ms is raised to 1 s, which also keeps 0 free to mean "due now".
    return std::max(remainingNs, minimumWait);
}

void HistoryCleanupService::start() {
    if (m_started) return;
    m_started = true;
    schedule(0);
}

void HistoryCleanupService::schedule(quint64 waitNs) {
    // QTimer takes an int of milliseconds; a longer wait is cut into steps,
    // each ending in a fresh check.
    const quint64 ms = std::min<quint64>(waitNs / 1'000'000ULL, static_cast<quint64>(INT_MAX));
    m_timer.start(static_cast<int>(ms));
}

void HistoryCleanupService::check() {
    if (m_sweeping) return;
    // One reading of the clock serves the due test, the cut-off and the stored time, so a long
    // erasure does not shift the rhythm.
    const QDateTime checkTime = m_now();
    const quint64 wait =
        waitBeforeNextSweep(m_settings.value(SettingsKeys::lastHistoryCleanupAt), checkTime, m_interval);
    if (wait > 0) {
        schedule(wait);
        return;
    }
    const auto finish = [this, checkTime] {
        m_sweeping = false;
        m_settings.setValue(SettingsKeys::lastHistoryCleanupAt, std::optional<QDateTime>(checkTime));
        schedule(m_interval);
        Q_EMIT sweepFinished();
    };
    const HistoryRetentionDuration retention = m_settings.value(SettingsKeys::historyRetentionDuration);
    const std::optional<QDateTime> cutoff = retention.cutoffDate(checkTime);
    m_sweeping = true;
    // Without a cut-off there is nothing to erase, yet the sweep still counts and its time is
    // stored.
    if (!cutoff) {
        finish();
        return;
    }
    // With this object as the context, finish runs on its thread, where the timer may be started.
    m_store->eraseHistory(*cutoff).then(this, finish);
}
