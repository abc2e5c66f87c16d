/*
 * Records usage events and turns the stored events into one summary. A recording call builds its
 * event first and queues the write; the summary call queues a read and passes the fetched events
 * to a static function that needs no store. Both kinds of job run on the service's one worker and
 * open a StoreContext on that worker's connection. A StoreError does not leave its job: a failed
 * write goes to the log, and a failed read becomes the error text of the result.
 */
#include "Services/Store/UsageStatsStorageService.h"

#include "Storage/Clips/StoreContext.h"
#include "Storage/Clips/StoreError.h"
#include "Storage/Clips/UsageEventTable.h"
#include "Base/Logging.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>

PELU_LOGGING_CATEGORY(lcUsageStats, "usage-stats-storage-service")

std::shared_ptr<UsageStatsStorageService> UsageStatsStorageService::create(std::shared_ptr<ModelContainer> container) {
    return std::make_shared<UsageStatsStorageService>(std::move(container));
}

UsageStatsStorageService::UsageStatsStorageService(std::shared_ptr<ModelContainer> container)
    : container_(std::move(container)),
      worker_(std::make_unique<StoreWorker>(container_, "usage-stats-storage")) {}

// The queued events are written while the service is whole: the jobs use its
// members, so the worker finishes them before any member goes.
UsageStatsStorageService::~UsageStatsStorageService() { worker_->shutDown(); }

namespace {

// An event about one clip: its copy or its paste.
UsageEvent clipEvent(UsageEventType type, ClipRecordType contentType, const std::optional<QUuid>& recordID) {
    UsageEvent event = UsageEvent::create(type);
    event.recordID = recordID;
    event.contentType = contentType;
    return event;
}

}  // namespace

// The source name and identifier go in as given; blank or padded text is dealt with later, when
// topApps builds the ranking.
QFuture<void> UsageStatsStorageService::recordCopy(const ClipRecordSource& source, ClipRecordType contentType,
                                                   const std::optional<QUuid>& recordID) {
    UsageEvent event = clipEvent(UsageEventType::copy, contentType, recordID);
    event.sourceApp = source.name;
    event.sourceAppId = source.appId;
    return record(std::move(event));
}

// Fills the target pair and leaves the source pair alone, because the paste ranking reads
// targetApp and targetAppId while the copy ranking reads the source fields.
QFuture<void> UsageStatsStorageService::recordPaste(const UsageAppTarget& target, ClipRecordType contentType,
                                                    const std::optional<QUuid>& recordID) {
    UsageEvent event = clipEvent(UsageEventType::paste, contentType, recordID);
    event.targetApp = target.name;
    event.targetAppId = target.appId;
    return record(std::move(event));
}

// Sets no clip or application, so the event counts towards the window total, the active days and
// the hours, but towards no ranking and no peak day.
QFuture<void> UsageStatsStorageService::recordWindowOpen() {
    return record(UsageEvent::create(UsageEventType::windowOpen));
}

QFuture<void> UsageStatsStorageService::recordSearch() {
    return record(UsageEvent::create(UsageEventType::search));
}

// The job owns its event by move, since the caller may have returned before the worker gets to it.
// It also holds a plain `this`, which must stay valid until the job has run.
QFuture<void> UsageStatsStorageService::record(UsageEvent event) {
    return worker_->submit<void>([this, event = std::move(event)] { insert(event); });
}

// Runs on the worker. A StoreError ends here, so the future of a failed write finishes like that
// of a successful one and only the log tells them apart.
void UsageStatsStorageService::insert(const UsageEvent& event) {
    try {
        StoreContext context(worker_->connection());
        context.transaction([&] { UsageEventTable::insert(context.db(), event); });
    } catch (const StoreError& error) {
        qCCritical(lcUsageStats).noquote() << "❌ 记录统计事件失败: " + error.message();
    }
}

QFuture<UsageStatsSummaryResult> UsageStatsStorageService::cumulativeSummary() {
    return worker_->submit<UsageStatsSummaryResult>([this]() -> UsageStatsSummaryResult {
        // StoreError is handled before std::exception so that its own message() supplies the
        // description. Either way the summary is absent and the text is set.
        try {
            StoreContext context(worker_->connection());
            const QList<UsageEvent> events = UsageEventTable::fetch(context.db());
            return UsageStatsSummaryResult{makeSummary(events), {}};
        } catch (const StoreError& error) {
            return UsageStatsSummaryResult{std::nullopt, error.message()};
        } catch (const std::exception& error) {
            return UsageStatsSummaryResult{std::nullopt, QString::fromUtf8(error.what())};
        }
    });
}

// Splits the events by kind in one pass, then derives each figure from the group it needs. The
// groups hold pointers into `events`, which must stay unchanged during the call. The first date,
// the active days and the hours use events of every kind; the peak day uses copies and pastes
// only.
UsageStatsSummary UsageStatsStorageService::makeSummary(const QList<UsageEvent>& events) {
    QList<const UsageEvent*> copies;
    QList<const UsageEvent*> pastes;
    qint64 windowOpens = 0;
    qint64 searches = 0;
    for (const UsageEvent& event : events) {
        switch (event.type) {
        case UsageEventType::copy: copies.append(&event); break;
        case UsageEventType::paste: pastes.append(&event); break;
        case UsageEventType::windowOpen: ++windowOpens; break;
        case UsageEventType::search: ++searches; break;
        }
    }

    UsageStatsSummary summary;
    for (const UsageEvent& event : events) {
        // Takes the earliest timestamp and not the first element, as the list may be in any order.
        // An empty list leaves the value absent.
        if (!summary.firstRecordedAt || event.timestamp < *summary.firstRecordedAt) {
            summary.firstRecordedAt = event.timestamp;
        }
    }
    summary.copyCount = copies.size();
    summary.copySourceAppsTop10 = topApps(copies, &UsageEvent::sourceApp, &UsageEvent::sourceAppId);
    summary.copyTypeDistribution = contentTypeDistribution(copies);
    summary.pasteCount = pastes.size();
    summary.pasteTargetAppsTop10 = topApps(pastes, &UsageEvent::targetApp, &UsageEvent::targetAppId);
    summary.windowOpenCount = windowOpens;
    // Counts distinct day keys: three copies on 2025-03-07 and one search on 2025-03-08 give two
    // active days.
    QSet<QString> days;
    for (const UsageEvent& event : events) {
        days.insert(event.dayKey);
    }
    summary.activeDaysCount = days.size();
    summary.hourlyActivity = hourlyActivity(events);
    summary.searchCount = searches;
    summary.peakActivityDay = peakDay(copies + pastes);
    return summary;
}

// Walks both names in step, one run of digits or non-digits at a time, until a pair of runs
// differs. For "App 10" and "App 2" the runs "App " are equal, then "10" has more digits than "2",
// so the result is 1.
int UsageStatsStorageService::displayNameCompare(const QString& a, const QString& b, const QCollator& collator) {
    // Names compare as people read them: runs of digits by value, the text
    // between them in the user's collation without regard to case. Done by
    // hand, since the collator orders numbers by value only in some locales.
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = isDigit(a[i]);
        const bool digitB = isDigit(b[j]);
        qsizetype endA = i;
        while (endA < a.size() && isDigit(a[endA]) == digitA) ++endA;
        qsizetype endB = j;
        while (endB < b.size() && isDigit(b[endB]) == digitB) ++endB;
        const QStringView runA = QStringView(a).mid(i, endA - i);
        const QStringView runB = QStringView(b).mid(j, endB - j);
        int order = 0;
        if (digitA && digitB) {
            // By value: strip leading zeros, then the longer number is larger.
            QStringView x = runA;
            QStringView y = runB;
            while (x.size() > 1 && x.front() == u'0') x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0') y = y.mid(1);
            // Stripping keeps the last digit, so "000" becomes "0" and equals "0". With equal
            // lengths, text order is also numeric order; no run is converted to an integer, so
            // long ones cannot overflow.
            order = x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : x.compare(y);
        } else {
            order = collator.compare(runA.toString().toCaseFolded(), runB.toString().toCaseFolded());
        }
        if (order != 0) {
            return order < 0 ? -1 : 1;
        }
        // Each index moves to the end of its own run, since equal runs can differ in length, as
        // "007" and "7" do.
        i = endA;
        j = endB;
    }
    // All paired runs were equal, so the name with text left over comes later: "App" sorts before
    // "App 2".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// Groups the events by application, counts each group and returns the ten largest. The two member
// pointers choose the fields, so the same code ranks copy sources and paste targets. An event with
// neither name nor identifier still counts, under "Unknown".
QList<UsageAppStat> UsageStatsStorageService::topApps(const QList<const UsageEvent*>& events, AppField appName,
                                                      AppField appId) {
    const auto trimmed = [](const std::optional<QString>& text) -> QString {
        return text ? text->trimmed() : QString();
    };
    QHash<QString, qsizetype> rowOfKey;
    QList<UsageAppStat> rows;
    for (const UsageEvent* event : events) {
        const QString name = trimmed(event->*appName);
        const QString bid = trimmed(event->*appId);
        const QString displayName =
            !name.isEmpty() ? name : (!bid.isEmpty() ? bid : QStringLiteral("Unknown"));
        // The identifier decides the group when there is one, so a renamed application stays in
        // one row. The prefixes keep an identifier apart from an equal name: "bundle:notes" and
        // "name:notes" are two rows.
        const QString key =
            !bid.isEmpty() ? QStringLiteral("bundle:") + bid : QStringLiteral("name:") + displayName;
        // A later event only raises the count; the row keeps the name from the first event of its
        // group.
        if (auto it = rowOfKey.constFind(key); it != rowOfKey.constEnd()) {
            ++rows[*it].count;
            continue;
        }
        // The index is taken before the append, so it is the position of the new row. It stays
        // right because rows are only appended until the sort, after which the hash is no longer
        // used.
        rowOfKey.insert(key, rows.size());
        rows.append(UsageAppStat{displayName, bid.isEmpty() ? std::nullopt : std::optional<QString>(bid), 1});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Larger counts come first and equal counts go by name. Rows equal in both keep the order in
    // which they first appeared, which needs the stable sort.
    std::stable_sort(rows.begin(), rows.end(), [&collator](const UsageAppStat& a, const UsageAppStat& b) {
        if (a.count != b.count) {
            return a.count > b.count;
        }
        return displayNameCompare(a.appName, b.appName, collator) < 0;
    });
    // Cut only after sorting, or an application seen late could be dropped despite a high count.
    if (rows.size() > 10) {
        rows.resize(10);
    }
    return rows;
}

// Copies without a content type are skipped, so the counts can add up to less than the number of
// copies. Types with no copies get no row.
QList<UsageContentTypeStat> UsageStatsStorageService::contentTypeDistribution(const QList<const UsageEvent*>& events) {
    QHash<int, qint64> counts;
    for (const UsageEvent* event : events) {
        if (event->contentType) {
            ++counts[int(*event->contentType)];
        }
    }
    QList<UsageContentTypeStat> rows;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        rows.append(UsageContentTypeStat{ClipRecordType(it.key()), it.value()});
    }
    // The hash yields its entries in no fixed order, so equal counts need the raw value as a
    // second key to give the same list each time.
    std::sort(rows.begin(), rows.end(), [](const UsageContentTypeStat& a, const UsageContentTypeStat& b) {
        if (a.count != b.count) {
            return a.count > b.count;
        }
        return rawValue(a.contentType) < rawValue(b.contentType);
    });
    return rows;
}

// Gives one row for each hour, including those with a count of zero, so a row's index equals its
// hour.
QList<UsageHourStat> UsageStatsStorageService::hourlyActivity(const QList<UsageEvent>& events) {
    qint64 counters[24] = {};
    for (const UsageEvent& event : events) {
        // An hour outside 0 to 23 would index past the array, so such an event is left out here,
        // though it still counts in the other figures.
        if (event.hour >= 0 && event.hour <= 23) {
            ++counters[event.hour];
        }
    }
    QList<UsageHourStat> rows;
    rows.reserve(24);
    for (int hour = 0; hour < 24; ++hour) {
        rows.append(UsageHourStat{hour, counters[hour]});
    }
    return rows;
}

// Counts the events per day key and keeps the largest; absent without events.
std::optional<UsagePeakDay> UsageStatsStorageService::peakDay(const QList<const UsageEvent*>& events) {
    if (events.isEmpty()) {
        return std::nullopt;
    }
    QHash<QString, qint64> counts;
    for (const UsageEvent* event : events) {
        ++counts[event->dayKey];
    }
    std::optional<UsagePeakDay> best;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // On a tie the smaller key wins, whatever order the hash gives: with 5 events each,
        // "2025-03-07" beats "2025-03-09". In this key form the smaller text is the earlier day.
        if (!best || it.value() > best->count || (it.value() == best->count && it.key() < best->dayKey)) {
            best = UsagePeakDay{it.key(), it.value()};
        }
    }
    return best;
}
