/*
 * Stores captured text, colours, links, images and files as clips, and later updates, hides or
 * deletes them. The public write calls copy their arguments into a job for the store worker and
 * return a future; the job bodies write inside transactions and mark the clips they changed. Slow
 * work such as measuring files, making video covers and fetching web pages runs on detached
 * threads, which send their results back as new worker jobs. The link queue is touched on the
 * worker alone, so it has no lock.
 */
#include "Services/ClipRecordStorageService.h"

#include "Services/TrayNotices.h"

#include "Storage/ClipRecordSearchIndex.h"
#include "Storage/ClipRecordTable.h"
#include "Storage/ImageFileStorage.h"
#include "Storage/LinkFaviconFileStorage.h"
#include "Utils/ColorUtils/ColorUtils.h"
#include "Utils/Logging.h"

#include <QImage>

#include <cmath>

// Image and file captures, background file jobs, link enrichment:
#include "Services/LinkMediaEnrichment.h"
#include "Utils/FileUtils.h"
#include "Utils/Notifications.h"
#include "Utils/ThumbnailDataFactory.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QPromise>

#include <atomic>
#include <sys/resource.h>
#include <unistd.h>
#include <condition_variable>
#include <thread>
#include <vector>

PELU_LOGGING_CATEGORY(lcClipStore, "clip-record-storage-service")

namespace {

bool isFiniteColor(const SRGBColor& c) {
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) && std::isfinite(c.alpha);
}

// A web address: the text starts with the scheme "http" or "https" exactly as
// written (case-sensitive, nothing before it) and parses as a URL.
std::optional<QUrl> webAddress(const QString& text) {
    // QUrl lowercases the scheme while parsing, so only this check on the raw text can tell
    // "HTTP:" from "http:" and refuse the former.
    if (!text.startsWith(QLatin1String("http:")) && !text.startsWith(QLatin1String("https:"))) return std::nullopt;
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return url;
}

ClipRecord newRecord(ClipRecordType type, const ClipRecordSource& source, const QString& text, bool hidden) {
    ClipRecord record = ClipRecord::create(type, hidden);
    record.sourceApp = source.name;
    record.sourceAppBundleId = source.bundleId;
    record.text = text;
    record.textCount = userPerceivedCharacterCount(text);
    return record;
}

}  // namespace

// The service has to be owned by a shared_ptr, as it is here: the background jobs reach it through
// weak_from_this(), which is empty for an object without such an owner, and they would then return
// without doing anything.
std::shared_ptr<ClipRecordStorageService> ClipRecordStorageService::create(std::shared_ptr<ModelContainer> container) {
    return std::make_shared<ClipRecordStorageService>(std::move(container));
}

// The worker is made in the initialiser list because the job queued in the body needs it. The job
// captures this alone, since shared_from_this() cannot be used before the constructor has
// finished.
ClipRecordStorageService::ClipRecordStorageService(std::shared_ptr<ModelContainer> container)
    : m_container(std::move(container)), m_worker(std::make_unique<StoreWorker>(m_container, "pelu-clip-store")) {
    perform<void>([this] { backfillSearchIndex(-1); });
}

// The flag goes up before the shutdown, so a backfill job that still gets to run returns at its
// first line instead of indexing another batch. The worker is shut down in the body, while the
// members its jobs use still exist.
ClipRecordStorageService::~ClipRecordStorageService() {
    m_closing = true;
    m_worker->shutDown();
}

// MARK: - Search index

QFuture<bool> ClipRecordStorageService::isSearchIndexComplete() {
    return perform<bool>([this] {
        return inFrame("❌ 读取搜索索引状态失败:", false,
                       [](StoreContext& context) { return ClipRecordSearchIndex::isComplete(context.db()); });
    });
}

// Indexes one batch of clips and queues itself for the next. A negative afterRowid marks the first
// job of a start, which checks the index and, if needed, resumes from the stored progress. Later
// jobs pass on the rowid that the previous batch returned: after the constructor's -1, a batch
// that returns 740 leads to a call with 740, which skips the check. The chain ends when nothing is
// left, and also when a batch fails, since the fallback is an empty optional too.
void ClipRecordStorageService::backfillSearchIndex(qint64 afterRowid) {
    if (m_closing) return;  // the next start goes on with it
    constexpr int batch = 500;
    const std::optional<qint64> last =
        inFrame("❌ 建立搜索索引失败:", std::optional<qint64>(), [&](StoreContext& context) {
            qint64 from = afterRowid;
            if (afterRowid < 0) {
                bool covered = false;
                // Check and reopen share one transaction, so both act on the same state of the
                // store. An incomplete index leaves covered false and goes on to the stored
                // progress.
                context.transaction([&] {
                    if (!ClipRecordSearchIndex::isComplete(context.db())) return;
                    covered = ClipRecordSearchIndex::coversEveryClip(context.db());
                    if (!covered) {
                        qCWarning(lcClipStore) << "⚠️ 搜索索引与剪贴板记录不一致，重新建立";
                        ClipRecordSearchIndex::reopen(context.db());
                    }
                });
                if (covered) return std::optional<qint64>();
                // Where an earlier start left off.
                from = ClipRecordSearchIndex::backfillProgress(context.db()).value_or(-1);
                qCInfo(lcClipStore) << "🔎 开始建立搜索索引";
            }
            std::optional<qint64> done;
            context.transaction([&] { done = ClipRecordTable::backfillSearchIndex(context.db(), from, batch); });
            if (!done) qCInfo(lcClipStore) << "✅ 搜索索引已建立";
            return done;
        });
    // One batch per job, so captures queued meanwhile are not held up.
    if (last) perform<void>([this, next = *last] { backfillSearchIndex(next); });
}

// Adds this file's logging category to the worker's frame. fallback is what the caller gets on a
// failure, so it has to be a value that reads as "not done", such as false or an empty optional.
template <typename R, typename F>
R ClipRecordStorageService::inFrame(const char* failure, R fallback, F&& body) {
    return m_worker->inFrame(lcClipStore, failure, std::move(fallback), std::forward<F>(body));
}

// The frame for inserting new clips. It tells TrayNotices about success as well as about write
// failures. Only StoreError is caught, and the body has to throw on failure: returning normally
// counts as a successful write, whatever the value.
template <typename R, typename F>
R ClipRecordStorageService::captureFrame(const char* failure, R fallback, F&& body) {
    try {
        StoreContext context(m_worker->connection());
        R result = body(context);
        TrayNotices::shared().reportWriteSuccess(TrayNotices::WriteTarget::store);
        return result;
    } catch (const StoreError& error) {
        qCCritical(lcClipStore).noquote() << QString::fromUtf8(failure) << error.message();
        if (TrayNotices::isWriteFailureCode(error.sqliteCode()))
            TrayNotices::shared().reportWriteFailure(TrayNotices::WriteTarget::store,
                                                 TrayNotices::writeFailureFromStoreCode(error.sqliteCode()),
                                                 error.message());
        return fallback;
    }
}

// MARK: - Text captures

QFuture<std::optional<QUuid>> ClipRecordStorageService::addText(const ClipRecordSource& source, const QString& text,
                                                                bool hiddenInHistory) {
    return perform<std::optional<QUuid>>([this, source, text, hiddenInHistory] {
        return insertText(source, text, hiddenInHistory);
    });
}

QFuture<std::optional<QUuid>> ClipRecordStorageService::addColor(const ClipRecordSource& source, const QString& text,
                                                                 const QString& color,
                                                                 std::optional<ColorFormat> colorFormat) {
    return perform<std::optional<QUuid>>([this, source, text, color, colorFormat] {
        return insertColor(source, text, color, colorFormat);
    });
}

QFuture<std::optional<ClipRecordStorageService::CapturedTextInsertResult>> ClipRecordStorageService::addCapturedText(
    const ClipRecordSource& source, const QString& text, const std::optional<QString>& richText,
    std::optional<RichTextFormat> richTextFormat) {
    return perform<std::optional<CapturedTextInsertResult>>([this, source, text, richText, richTextFormat] {
        return insertCapturedText(source, text, richText, richTextFormat);
    });
}

// Worker side of addText and the last resort of insertCapturedText. The record, with its id, is
// built before the transaction, so the id returned is the one inserted; an empty optional means
// that nothing was stored.
std::optional<QUuid> ClipRecordStorageService::insertText(const ClipRecordSource& source, const QString& text,
                                                          bool hiddenInHistory) {
    qCInfo(lcClipStore) << "💾 开始保存文本内容";
    const ClipRecord record = newRecord(ClipRecordType::text, source, text, hiddenInHistory);
    return captureFrame("❌ 保存文本内容失败:", std::optional<QUuid>(), [&](StoreContext& context) {
        context.transaction([&] {
            ClipRecordTable::insert(context.db(), record);
            context.changed(record.id);
        });
        qCInfo(lcClipStore) << "✅ 文本内容已保存";
        return std::optional<QUuid>(record.id);
    });
}

std::optional<QUuid> ClipRecordStorageService::insertColor(const ClipRecordSource& source, const QString& text,
                                                           const QString& color,
                                                           std::optional<ColorFormat> colorFormat) {
    qCInfo(lcClipStore) << "💾 开始保存颜色内容";
    // text keeps the notation as it was copied, while color holds the form the caller passes; for
    // captured text that is the RGBA string, with colorFormat inferred from the text.
    ClipRecord record = newRecord(ClipRecordType::color, source, text, false);
    record.color = color;
    record.colorFormat = colorFormat;
    return captureFrame("❌ 保存颜色内容失败:", std::optional<QUuid>(), [&](StoreContext& context) {
        context.transaction([&] {
            ClipRecordTable::insert(context.db(), record);
            context.changed(record.id);
        });
        qCInfo(lcClipStore).noquote() << "✅ 颜色内容已保存:" << text;
        return std::optional<QUuid>(record.id);
    });
}

// Decides the clip's type by trying colour, web address, rich text and plain text in that order.
// The order matters: a copied address that also comes with HTML becomes a link, not rich text. A
// branch that inserts also returns, so one call stores at most one clip. An empty result means
// that the insert failed, not that the text fitted no type.
std::optional<ClipRecordStorageService::CapturedTextInsertResult> ClipRecordStorageService::insertCapturedText(
    const ClipRecordSource& source, const QString& text, const std::optional<QString>& richText,
    std::optional<RichTextFormat> richTextFormat) {
    using Result = std::optional<CapturedTextInsertResult>;

    // 1. A colour notation (the rich text, if any, is not kept).
    if (const auto parsed = ColorUtils::stringToColor(text); parsed && isFiniteColor(*parsed)) {
        const QString stored = parsed->toRGBAString();
        // Without a storable colour string the text falls through to the next readings instead of
        // being lost.
        if (!stored.isEmpty()) {
            const auto id = insertColor(source, text, stored, ColorUtils::inferredColorFormat(text));
            if (!id) return std::nullopt;
            return CapturedTextInsertResult{*id, ClipRecordType::color};
        }
    }

    // 2. A web address (the rich text, if any, is not kept).
    if (const auto url = webAddress(text)) {
        const ClipRecord record = newRecord(ClipRecordType::link, source, text, false);
        const Result result = captureFrame("❌ 保存链接内容失败:", Result(), [&](StoreContext& context) {
            context.transaction([&] {
                ClipRecordTable::insert(context.db(), record);
                context.changed(record.id);
            });
            return Result(CapturedTextInsertResult{record.id, ClipRecordType::link});
        });
        // Enrichment starts only after the insert has committed, because it looks the clip up by
        // id and gives up when there is none. The link is already stored by then, so an
        // unreachable page costs the title and pictures, not the clip.
        if (result) enqueueLinkEnrichment(LinkEnrichmentInput{record.id, *url});
        return result;
    }

    // 3. Rich text with its format (an empty rich text counts).
    if (richText && richTextFormat) {
        ClipRecord record = newRecord(ClipRecordType::richText, source, text, false);
        record.richText = *richText;
        record.richTextFormat = *richTextFormat;
        return captureFrame("❌ 保存富文本内容失败:", Result(), [&](StoreContext& context) {
            context.transaction([&] {
                ClipRecordTable::insert(context.db(), record);
                context.changed(record.id);
            });
            return Result(CapturedTextInsertResult{record.id, ClipRecordType::richText});
        });
    }

    // 4. Plain text.
    const auto id = insertText(source, text, false);
    if (!id) return std::nullopt;
    return CapturedTextInsertResult{*id, ClipRecordType::text};
}

// MARK: - Deletion

QFuture<bool> ClipRecordStorageService::deleteRecord(const QUuid& id, ClipRecordDeleteMode mode) {
    return perform<bool>([this, id, mode] { return deleteRecordNow(id, mode); });
}

// What happens depends on the mode and on whether the clip is in a space. A clip in a space that
// is deleted from the history stays and is only hidden there; the same clip with permanent is
// deleted along with its files. The result is false for an unknown id and for a store failure.
bool ClipRecordStorageService::deleteRecordNow(const QUuid& id, ClipRecordDeleteMode mode) {
    return inFrame("❌ 删除剪贴板记录失败:", false, [&](StoreContext& context) {
        enum class Outcome { missing, hidden, leftSpace, deleted };
        Outcome outcome = Outcome::missing;
        std::optional<QString> imageFilePath;
        // The clip is read inside the transaction: what it decides on (its
        // space) is what the store holds when the change is written.
        context.transaction([&] {
            const auto record =
                ClipRecordTable::fetch(context.db(), id, ClipRecordTable::Detail::listRow, ClipRecordTable::Texts::prefix);
            if (!record) return;
            if (mode == ClipRecordDeleteMode::history && record->space) {
                ClipRecordTable::setHiddenInHistory(context.db(), id, true);
                outcome = Outcome::hidden;
            } else if (mode == ClipRecordDeleteMode::removeFromSpace) {
                // spaceAddedAt stays as it was.
                ClipRecordTable::leaveSpace(context.db(), id, false);
                outcome = Outcome::leftSpace;
            } else {
                // permanent, or history for a clip in no space
                ClipRecordTable::remove(context.db(), id);
                // Copied out because the files are removed after the transaction, when the row is
                // gone.
                imageFilePath = record->imageFilePath;
                outcome = Outcome::deleted;
            }
            context.changed(id);
        });
        const QString idText = StoreDatabase::uuidText(id);
        switch (outcome) {
        case Outcome::missing:
            return false;
        case Outcome::hidden:
            qCInfo(lcClipStore).noquote() << "🙈 已从历史中隐藏:" << idText;
            return true;
        case Outcome::leftSpace:
            qCInfo(lcClipStore).noquote() << "📤 已移出 Space:" << idText;
            return true;
        case Outcome::deleted:
            // Files go after the transaction: a rollback leaves by exception before this point, so
            // a clip that stays in the store keeps its image and favicon.
            removeOwnFiles(id, imageFilePath);
            qCInfo(lcClipStore).noquote() << "🗑️ 已删除剪贴板记录:" << idText;
            return true;
        }
        return false;
    });
}

// MARK: - Updates

template <typename F>
bool ClipRecordStorageService::changeRecord(const QUuid& id, const char* failure, const char* missing, F&& change) {
    return inFrame(failure, false, [&](StoreContext& context) {
        bool found = false;
        context.transaction([&] {
            // change must return whether the clip was there. Only then is the id marked as
            // changed. An unknown id is no exception: it is logged with the missing text and
            // yields false, while a store error goes under the failure text.
            found = change(context.db());
            if (found) context.changed(id);
        });
        if (!found) {
            qCCritical(lcClipStore).noquote() << QString::fromUtf8(missing) << StoreDatabase::uuidText(id);
            return false;
        }
        return true;
    });
}

QFuture<bool> ClipRecordStorageService::updateRecordToColor(const QUuid& id, const QString& color) {
    return perform<bool>([this, id, color] {
        const bool done = changeRecord(id, "❌ 更新为颜色失败:", "❌ 更新为颜色失败，找不到记录:", [&](StoreDatabase& db) {
            return ClipRecordTable::setColor(db, id, color);
        });
        if (done) qCInfo(lcClipStore).noquote() << "🎨 已更新为颜色:" << color;
        return done;
    });
}

QFuture<bool> ClipRecordStorageService::updateRecordToRichText(const QUuid& id, const QString& richText,
                                                               RichTextFormat format) {
    return perform<bool>([this, id, richText, format] {
        const bool done =
            changeRecord(id, "❌ 更新为富文本失败:", "❌ 更新为富文本失败，找不到记录:", [&](StoreDatabase& db) {
                return ClipRecordTable::setRichText(db, id, richText, format);
            });
        if (done) qCInfo(lcClipStore) << "📝 已更新为富文本";
        return done;
    });
}

QFuture<bool> ClipRecordStorageService::updateRecordToLink(const QUuid& id, const LinkMetadataUpdate& metadata) {
    return perform<bool>([this, id, metadata] { return updateRecordToLinkNow(id, metadata); });
}

// Works in three steps: make sure the clip exists, write the favicon file, then write the row. The
// file is written outside the transaction, so the clip can be gone by the last step; setLink then
// reports no row and the new file is taken back.
bool ClipRecordStorageService::updateRecordToLinkNow(const QUuid& id, const LinkMetadataUpdate& metadata) {
    const char* const missing = "❌ 更新链接信息失败，找不到记录:";
    return inFrame("❌ 更新链接信息失败:", false, [&](StoreContext& context) {
        if (!ClipRecordTable::fetch(context.db(), id, ClipRecordTable::Detail::listRow, ClipRecordTable::Texts::prefix)) {
            qCCritical(lcClipStore).noquote() << missing << StoreDatabase::uuidText(id);
            return false;
        }
        // The favicon is written only once the clip is known to exist.
        const std::optional<QString> faviconPath = saveLinkFavicon(metadata.favicon, id);
        bool found = false;
        // Only the link's own columns are written: a move to a space or a
        // paste committed meanwhile stays.
        context.transaction([&] {
            found = ClipRecordTable::setLink(context.db(), id, metadata.title, metadata.image, faviconPath);
            if (found) context.changed(id);
        });
        if (!found) {
            // Deleted while the favicon was written: the file goes too.
            deleteLinkFavicon(id);
            qCCritical(lcClipStore).noquote() << missing << StoreDatabase::uuidText(id);
            return false;
        }
        // Without a new favicon an older file for this clip is removed too, so that disk and row
        // agree. This covers metadata without a favicon as well as one that could not be decoded
        // or written.
        if (!faviconPath) deleteLinkFavicon(id);
        qCInfo(lcClipStore).noquote() << "🔗 链接信息已更新:" << StoreDatabase::uuidText(id);
        return true;
    });
}

// MARK: - Paste statistics

QFuture<void> ClipRecordStorageService::incrementPasteStats(const QUuid& recordID) {
    return perform<void>([this, recordID] {
        const bool done = changeRecord(recordID, "❌ 更新粘贴统计失败:", "❌ 更新粘贴统计失败，找不到记录:",
                                       [&](StoreDatabase& db) {
                                           // The time is taken when the job runs, which can be
                                           // later than the paste if the worker is busy.
                                           return ClipRecordTable::recordPaste(db, recordID,
                                                                               QDateTime::currentDateTimeUtc());
                                       });
        if (done) qCInfo(lcClipStore).noquote() << "📋 粘贴统计已更新:" << StoreDatabase::uuidText(recordID);
    });
}

// MARK: - History erasure

QFuture<void> ClipRecordStorageService::eraseHistory() {
    return perform<void>([this] { eraseHistoryNow(std::nullopt); });
}

QFuture<void> ClipRecordStorageService::eraseHistory(const QDateTime& before) {
    return perform<void>([this, before] { eraseHistoryNow(before); });
}

// Without before it goes over all clips, otherwise over the history clips created earlier than
// that. Either way a clip in a space is only hidden and the others are deleted. With three clips,
// one of them in a space, erasing everything hides one, deletes two and then removes the files of
// those two.
void ClipRecordStorageService::eraseHistoryNow(const std::optional<QDateTime>& before) {
    struct Removed {
        QUuid id;
        std::optional<QString> imageFilePath;
    };
    const char* failure = before ? "❌ 按时间清理历史失败:" : "❌ 清除历史失败:";
    inFrame(failure, false, [&](StoreContext& context) {
        QList<ClipRecord> records;
        QList<Removed> removed;
        // Read inside the transaction: a clip filed into a space meanwhile is kept.
        context.transaction([&] {
            // Only ids, spaces and file paths are needed: long texts stay unread.
            records = before ? ClipRecordTable::historyCreatedBefore(context.db(), *before, ClipRecordTable::Texts::prefix)
                             : ClipRecordTable::all(context.db(), ClipRecordTable::Texts::prefix);
            for (const ClipRecord& record : records) {
                if (record.space) {
                    ClipRecordTable::setHiddenInHistory(context.db(), record.id, true);
                } else {
                    ClipRecordTable::remove(context.db(), record.id);
                    removed.append(Removed{record.id, record.imageFilePath});
                }
                context.changed(record.id);
            }
        });
        // Outside the transaction, as in deleteRecordNow, so no file is lost for a clip that a
        // rollback keeps.
        for (const Removed& item : removed) removeOwnFiles(item.id, item.imageFilePath);
        if (!before) {
            qCInfo(lcClipStore) << "🗑️ 历史记录已清除";
        } else if (!records.isEmpty()) {
            qCInfo(lcClipStore) << "🗑️ 已清理过期历史记录:" << records.size();
        }
        return true;
    });
}

// MARK: - Files beside the store

void ClipRecordStorageService::removeOwnFiles(const QUuid& id, const std::optional<QString>& imageFilePath) {
    deleteLinkFavicon(id);
    // Only the clip's own file in the managed folder goes; a user's image that
    // the clip merely points to stays where it is.
    if (imageFilePath && !imageFilePath->isEmpty()) ImageFileStorage::shared().removeManagedImage(id, *imageFilePath);
}

// Empty when there is no data, when the bytes are no image and when the file cannot be written;
// the caller treats the three alike and leaves the clip without a favicon. Decoding first keeps
// undecodable bytes off the disk.
std::optional<QString> ClipRecordStorageService::saveLinkFavicon(const std::optional<QByteArray>& data,
                                                                 const QUuid& recordID) {
    if (!data) return std::nullopt;
    const QImage image = QImage::fromData(*data);
    if (image.isNull()) {
        qCWarning(lcClipStore).noquote() << "⚠️ favicon 数据无法解码为图片:" << StoreDatabase::uuidText(recordID);
        return std::nullopt;
    }
    const std::optional<QString> path = LinkFaviconFileStorage::shared().saveFavicon(image, recordID);
    if (!path) {
        qCWarning(lcClipStore).noquote() << "⚠️ favicon 写入磁盘失败:" << StoreDatabase::uuidText(recordID);
    }
    return path;
}

void ClipRecordStorageService::deleteLinkFavicon(const QUuid& recordID) {
    LinkFaviconFileStorage::shared().deleteFavicon(recordID);
}

// ==== Image and file captures, background file jobs, link enrichment ====

namespace {

bool hasAnyMetadata(const VideoFileMetadata& metadata) {
    return metadata.format || metadata.duration || metadata.dimensions || metadata.frameRate || metadata.codec ||
           metadata.isPlayable;
}

// The background jobs of every clip store of the process that are still running.
struct RunningJobs {
    std::mutex mutex;
    std::condition_variable finished;
    int count = 0;
};

RunningJobs& runningJobs() {
    static auto* jobs = new RunningJobs;  // never destroyed: jobs may outlive main()
    return *jobs;
}

std::atomic<bool> applicationEnding{false};

// Called while the application object is destroyed: the jobs still running get
// a few seconds to end before the process tears down what they use.
void waitForJobsAtExit() {
    // Set before the wait, so that jobs ending during it no longer post to an application object
    // that is being destroyed.
    applicationEnding = true;
    std::unique_lock lock(runningJobs().mutex);
    runningJobs().finished.wait_for(lock, std::chrono::seconds(5), [] { return runningJobs().count == 0; });
}

// Runs fn on a thread of its own; the thread ends with fn.
template <typename F>
void runDetached(F&& fn) {
    static std::once_flag exitHook;
    std::call_once(exitHook, [] {
        if (QCoreApplication::instance()) qAddPostRoutine(waitForJobsAtExit);
    });
    {
        // Counted before the thread exists; if the thread did it itself, a waiter could see zero
        // while a job was about to start.
        std::lock_guard lock(runningJobs().mutex);
        ++runningJobs().count;
    }
    std::thread([fn = std::forward<F>(fn)]() mutable {
        // Background work: below the interface and the store's worker.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        // fn must not let an exception out: nothing on this thread catches it, and the process
        // would end. Locals of fn, such as its shared pointer to the service, are gone before the
        // count drops.
        fn();
        std::lock_guard lock(runningJobs().mutex);
        if (--runningJobs().count == 0) runningJobs().finished.notify_all();
    }).detach();
}

// Posts on the GUI thread (directly when there is no application object).
void postOnMainThread(const Notifications::VideoThumbnailUpdated& message) {
    if (applicationEnding) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        Notifications::post(message);
        return;
    }
    // Queued on the application object, so receivers run on its thread although the caller is the
    // store worker.
    QMetaObject::invokeMethod(app, [message] { Notifications::post(message); }, Qt::QueuedConnection);
}

}  // namespace

// One limiter for the whole process: size measurements and video covers of all services draw on
// the same permits, so many captures at once do not multiply the file work. enrichLinkRecord takes
// no permit.
ClipRecordBackgroundWorkLimiter& ClipRecordStorageService::backgroundFileWorkLimiter() {
    // Never destroyed: detached jobs may still hold permits while the process exits.
    static auto* limiter = new ClipRecordBackgroundWorkLimiter(ClipRecordBackgroundWorkLimiter::defaultPermits);
    return *limiter;
}

// Waits for the detached jobs of all services, not just of this one. True means that the count
// reached zero in time; worker jobs queued by those threads can still be outstanding.
bool ClipRecordStorageService::waitForBackgroundJobs(std::chrono::milliseconds timeout) {
    std::unique_lock lock(runningJobs().mutex);
    return runningJobs().finished.wait_for(lock, timeout, [] { return runningJobs().count == 0; });
}

// The lock is needed because the worker and detached threads read the pointer. Being weak, it does
// not keep the enrichment alive; users lock it into a shared pointer for as long as they need it
// and go without covers or page data when it is null.
void ClipRecordStorageService::setLinkMediaEnrichment(std::weak_ptr<LinkMediaEnrichment> enrichment) {
    std::lock_guard lock(m_enrichmentMutex);
    m_enrichment = std::move(enrichment);
}

std::shared_ptr<LinkMediaEnrichment> ClipRecordStorageService::linkMediaEnrichment() const {
    std::lock_guard lock(m_enrichmentMutex);
    return m_enrichment.lock();
}

// MARK: Image captures

QFuture<std::optional<QUuid>> ClipRecordStorageService::addImage(const ClipRecordSource& source,
                                                                 const ImageInput& imageInput) {
    return perform<std::optional<QUuid>>([this, source, imageInput] { return insertImage(source, imageInput); });
}

// Works in the order check, thumbnail, file, row, so an input the reader cannot handle, or one
// that gives no thumbnail, ends the call before anything is written. For a file path the clip
// points to the user's own file, while captured bytes are saved under the new id.
std::optional<QUuid> ClipRecordStorageService::insertImage(const ClipRecordSource& source,
                                                           const ImageInput& imageInput) {
    // 1. An image reader over the bytes or over the normalised file.
    QBuffer buffer;
    QString normalizedPath;
    std::unique_ptr<QImageReader> reader;
    if (imageInput.isData()) {
        buffer.setData(imageInput.data());
        buffer.open(QIODevice::ReadOnly);
        // The reader keeps a pointer to buffer, so buffer is declared before it and outlives it.
        reader = std::make_unique<QImageReader>(&buffer);
        if (imageInput.data().isEmpty() || !reader->canRead()) {
            qCCritical(lcClipStore) << "❌ 无法从图片数据创建图片源";
            return std::nullopt;
        }
    } else {
        normalizedPath = FileUtils::normalizedFilePath(imageInput.filePath());
        reader = std::make_unique<QImageReader>(normalizedPath);
        if (!reader->canRead()) {
            qCCritical(lcClipStore).noquote() << "❌ 无法从图片文件创建图片源:" << normalizedPath;
            return std::nullopt;
        }
    }
    // 2. A source without a frame.
    if (reader->imageCount() == 0 && !reader->size().isValid()) {
        qCCritical(lcClipStore) << "❌ 图片源中没有可解码的图像帧";
        return std::nullopt;
    }

    // 3., 4. The id and the format.
    const QUuid id = QUuid::createUuid();
    // Bytes are recognised by their content, a file by its suffix: a PNG named photo.jpg is
    // recorded as whatever "jpg" stands for. An unknown format stays empty and does not stop the
    // capture.
    const std::optional<ImageFormat> format =
        imageInput.isData() ? imageFormatFromImageData(imageInput.data())
                            : imageFormatFromRaw(QFileInfo(imageInput.filePath()).suffix().toLower());

    // 6. The stored pixel size, as the file holds it (an orientation tag does not swap it).
    const QSize storedSize = reader->size();

    // 5. The card thumbnail, upright.
    const std::optional<QByteArray> thumbnail = ThumbnailDataFactory::imageThumbnailData(*reader);
    if (!thumbnail) {
        qCCritical(lcClipStore) << "❌ 图片解码器无法生成卡片缩略图";
        return std::nullopt;
    }

    // 7. The file: the user's own file where it lies, or a managed copy of the bytes.
    std::optional<QString> filePath;
    if (imageInput.isFilePath()) {
        filePath = normalizedPath;
    } else {
        const ImageFileStorage& files = ImageFileStorage::shared();
        QString writeError;
        filePath = files.saveImageData(imageInput.data(), id,
                                       format ? std::optional<QString>(rawValue(*format)) : std::nullopt, &writeError);
        // Second try: the bytes are decoded and saved as a picture. If they cannot be decoded,
        // filePath stays empty and writeError still holds the text of the first attempt.
        if (!filePath) {
            const QImage decoded = QImage::fromData(imageInput.data());
            if (!decoded.isNull()) filePath = files.saveImage(decoded, id, &writeError);
        }
        if (!filePath) {
            // A clip without its image would look saved and paste nothing.
            qCCritical(lcClipStore).noquote() << "❌ 图片文件无法写入，不保存此图片:" << writeError;
            TrayNotices::shared().reportWriteFailure(TrayNotices::WriteTarget::file,
                                                     TrayNotices::writeFailureFromErrorText(writeError), writeError);
            return std::nullopt;
        }
        TrayNotices::shared().reportWriteSuccess(TrayNotices::WriteTarget::file);
    }
    // 8.
    qCInfo(lcClipStore).noquote() << "🖼️ 图片文件路径:" << filePath.value_or(QStringLiteral("(无)"));

    // 9.-12.
    ClipRecord record = ClipRecord::create(ClipRecordType::image);
    // Replaces the id from create(), because a file for captured bytes was already saved under
    // this one.
    record.id = id;
    record.sourceApp = source.name;
    record.sourceAppBundleId = source.bundleId;
    record.imageThumbnail = thumbnail;
    // An invalid size is left out of the record; a default QSize would otherwise store -1 for both
    // sides.
    if (storedSize.isValid()) {
        record.imageWidth = storedSize.width();
        record.imageHeight = storedSize.height();
    }
    record.imageFilePath = filePath;
    record.imageFormat = format;
    // True only for a file made by this call. The user's own file must not be deleted when the
    // insert fails.
    const bool managedFile = imageInput.isData() && filePath;
    return captureFrame("❌ 保存图片内容失败:", std::optional<QUuid>(), [&](StoreContext& context) {
        try {
            context.transaction([&] {
                ClipRecordTable::insert(context.db(), record);
                context.changed(id);
            });
        } catch (const StoreError&) {
            // The file was written before the row, so a failed insert has to take it back.
            // Rethrowing lets captureFrame log the error and return the empty optional.
            if (managedFile) ImageFileStorage::shared().deleteManagedImage(*filePath);
            throw;
        }
        qCInfo(lcClipStore) << "✅ 图片内容已保存";
        return std::optional<QUuid>(id);
    });
}

// MARK: File captures

QFuture<std::optional<QUuid>> ClipRecordStorageService::addFiles(const ClipRecordSource& source,
                                                                 const QList<QUrl>& files) {
    return perform<std::optional<QUuid>>([this, source, files] { return insertFiles(source, files); });
}

// Stores the clip with size 0 for each entry, then starts measuring and cover extraction in the
// background. Those jobs find the entries by the ids made here, so they start only after the
// insert has committed. A single directory, two videos, or a video while no enrichment is set all
// give a files clip, not a video clip.
std::optional<QUuid> ClipRecordStorageService::insertFiles(const ClipRecordSource& source,
                                                           const QList<QUrl>& files) {
    // 1. One entry per URL: its path becomes a path exactly once, here.
    QList<FileRecord> entries;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QUrl& url : files) {
        const QString path = FileUtils::normalizedFileURL(url).toLocalFile();
        entries.append(FileRecord(QUuid::createUuid(), path, 0, now, QFileInfo(path).isDir()));
    }

    // 2. A video clip only for one file that the video thumbnailer accepts.
    const std::shared_ptr<LinkMediaEnrichment> media = linkMediaEnrichment();
    const bool isVideo = entries.size() == 1 && !entries.first().isDirectory && media &&
                         media->canGenerateThumbnail(entries.first().path);

    ClipRecord record = ClipRecord::create(isVideo ? ClipRecordType::video : ClipRecordType::files);
    record.sourceApp = source.name;
    record.sourceAppBundleId = source.bundleId;
    record.files = entries;

    const std::optional<QUuid> id = captureFrame("❌ 保存文件内容失败:", std::optional<QUuid>(), [&](StoreContext& context) {
        context.transaction([&] {
            ClipRecordTable::insert(context.db(), record);
            context.changed(record.id);
        });
        qCInfo(lcClipStore) << "✅ 文件内容已保存";
        return std::optional<QUuid>(record.id);
    });
    if (!id) return std::nullopt;

    QList<FileMetadataInput> inputs;
    for (const FileRecord& entry : entries) inputs.append(FileMetadataInput{entry.id, entry.path, entry.isDirectory});
    updateFileSize(*id, inputs);
    updateVideoThumbnails(*id, inputs);
    return id;
}

// MARK: Background file jobs

void ClipRecordStorageService::updateFileSize(const QUuid& recordId, const QList<FileMetadataInput>& files) {
    // The thread holds no strong reference until it runs: if the service is gone by then, the job
    // returns at once, and after lock() the service stays alive until the job ends.
    runDetached([weak = weak_from_this(), recordId, files] {
        const std::shared_ptr<ClipRecordStorageService> self = weak.lock();
        if (!self) return;

        // At most four measurements of this job at once, started in list order,
        // each one holding a permit of the process-wide limiter while it runs.
        constexpr qsizetype maximumChildren = 4;
        std::mutex resultsMutex;
        qsizetype next = 0;
        QHash<QUuid, qint64> sizesById;
        // Takes the next index, measures that file outside the results lock and stores the size,
        // until no index is left. With six files and four children, indices 0 to 3 go first, and
        // whichever children finish first take 4 and 5.
        const auto child = [&] {
            for (;;) {
                qsizetype index;
                {
                    std::lock_guard lock(resultsMutex);
                    if (next >= files.size()) return;
                    index = next++;
                }
                std::pair<QUuid, qint64> result;
                {
                    ClipRecordBackgroundWorkLimiter::Permit permit(backgroundFileWorkLimiter());
                    result = loadFileSize(files.at(index));
                }
                std::lock_guard lock(resultsMutex);
                sizesById.insert(result.first, result.second);
            }
        };
        // The children use locals of this function by reference, so all have to be joined before
        // it goes on; after that sizesById needs no lock. An empty file list starts no child.
        std::vector<std::thread> children;
        for (qsizetype i = 0; i < std::min(files.size(), maximumChildren); ++i) children.emplace_back(child);
        for (std::thread& t : children) t.join();

        // The job gets a plain pointer. With a shared one the worker could drop the last reference
        // and run the destructor, which shuts the worker down, from inside its own job.
        ClipRecordStorageService* service = self.get();
        self->perform<void>([service, recordId, sizesById] { service->applyFileSizes(recordId, sizesById); });
    });
}

// A path that does not exist and one whose measuring throws FileUtilsError both yield 0, so one
// unreadable file does not spoil the sizes of the others.
std::pair<QUuid, qint64> ClipRecordStorageService::loadFileSize(const FileMetadataInput& input) {
    const QUrl url = FileUtils::normalizedFileURL(input.path);
    const QFileInfo info(url.toLocalFile());
    qint64 size = 0;
    if (info.exists()) {
        try {
            size = info.isDir() ? FileUtils::directorySize(url) : FileUtils::fileSizeBytes(url);
        } catch (const FileUtilsError&) {
            size = 0;
        }
    }
    return {input.id, size};
}

// Entries are read afresh inside the transaction and matched by id, so a size lands only on an
// entry that still exists. Equal sizes are skipped: an empty file was inserted with 0 and measures
// 0, and if no entry differs, neither the render revision nor the change mark is touched.
void ClipRecordStorageService::applyFileSizes(const QUuid& recordId, const QHash<QUuid, qint64>& sizesById) {
    inFrame("❌ 更新文件大小失败:", false, [&](StoreContext& context) {
        bool found = false;
        context.transaction([&] {
            // No entries left: the clip was deleted meanwhile.
            const QList<FileRecord> entries = ClipRecordTable::files(context.db(), recordId);
            found = !entries.isEmpty();
            bool changed = false;
            for (FileRecord file : entries) {
                const auto measured = sizesById.constFind(file.id);
                if (measured == sizesById.cend() || file.size == *measured) continue;
                file.size = *measured;
                ClipRecordTable::updateFile(context.db(), file, false);
                changed = true;
            }
            if (changed) {
                ClipRecordTable::bumpRenderRevision(context.db(), recordId);
                context.changed(recordId);
            }
        });
        if (found) qCInfo(lcClipStore) << "✅ 文件大小已更新:" << sizesById.size();
        return true;
    });
}

void ClipRecordStorageService::updateVideoThumbnails(const QUuid& recordId, const QList<FileMetadataInput>& files) {
    // insertFiles calls this after each stored capture; these checks turn away whatever is not a
    // single video before a thread is started.
    if (files.size() != 1 || files.first().isDirectory) return;
    const std::shared_ptr<LinkMediaEnrichment> media = linkMediaEnrichment();
    const QString path = FileUtils::normalizedFilePath(files.first().path);
    if (!media || !media->canGenerateThumbnail(path)) return;

    runDetached([weak = weak_from_this(), recordId, input = files.first()] {
        const std::shared_ptr<ClipRecordStorageService> self = weak.lock();
        if (!self) return;
        const QString filePath = FileUtils::normalizedFilePath(input.path);
        // File and enrichment are checked again, because either may have gone between the capture
        // and the start of this thread.
        if (!QFileInfo::exists(filePath)) return;
        const std::shared_ptr<LinkMediaEnrichment> media = self->linkMediaEnrichment();
        if (!media) return;

        const QString name = QFileInfo(filePath).fileName();
        QElapsedTimer elapsed;
        elapsed.start();
        qCInfo(lcClipStore).noquote() << "🎬 开始提取视频封面:" << name;
        LinkMediaEnrichment::VideoThumbnailResult result;
        {
            ClipRecordBackgroundWorkLimiter::Permit permit(backgroundFileWorkLimiter());
            result = media->makeThumbnail(filePath);
        }
        // Only chooses the word in the log line; the result is handed to the store either way.
        const bool success = (result.data && !result.data->isEmpty()) || hasAnyMetadata(result.metadata);
        qCInfo(lcClipStore).noquote() << "🎬 视频封面提取结束:" << name << (success ? "成功" : "失败")
                                      << QString::number(elapsed.nsecsElapsed() / 1e9, 'f', 3) << "s";

        ClipRecordStorageService* service = self.get();
        self->perform<void>([service, recordId, fileID = input.id, result] {
            service->applyVideoThumbnail(recordId, fileID, result.data, result.metadata);
        });
    });
}

// An absent thumbnail or absent metadata leaves the stored value alone, and values equal to the
// stored ones cause no write. The notification at the end goes out whenever the clip still has
// entries, even if nothing differed; after a deletion or a store failure there is none.
void ClipRecordStorageService::applyVideoThumbnail(const QUuid& recordId, const QUuid& fileID,
                                                   const std::optional<QByteArray>& thumbnail,
                                                   const std::optional<VideoFileMetadata>& metadata) {
    if (!thumbnail && !metadata) return;
    const std::optional<QString> encoded =
        metadata ? std::optional<QString>(metadata->encoded()) : std::nullopt;
    const bool committed = inFrame("❌ 更新视频封面失败:", false, [&](StoreContext& context) {
        bool found = false;
        context.transaction([&] {
            // No entries left: the clip was deleted meanwhile.
            const QList<FileRecord> entries = ClipRecordTable::files(context.db(), recordId, true);
            found = !entries.isEmpty();
            bool changed = false;
            for (FileRecord file : entries) {
                if (file.id != fileID) continue;
                bool fileChanged = false;
                bool coverChanged = false;
                if (thumbnail && file.videoThumbnail != thumbnail) {
                    file.videoThumbnail = thumbnail;
                    coverChanged = fileChanged = true;
                }
                if (encoded && file.videoMetadata != encoded) {
                    file.videoMetadata = encoded;
                    fileChanged = true;
                }
                if (fileChanged) {
                    ClipRecordTable::updateFile(context.db(), file, coverChanged);
                    changed = true;
                }
            }
            if (changed) {
                ClipRecordTable::bumpRenderRevision(context.db(), recordId);
                context.changed(recordId);
            }
        });
        return found;
    });
    // Posted after the transaction, so a receiver that reads the clip in response finds the new
    // cover.
    if (!committed) return;
    postOnMainThread(Notifications::VideoThumbnailUpdated{recordId, fileID, thumbnail, encoded});
}

// MARK: Link enrichment

QFuture<int> ClipRecordStorageService::activeLinkEnrichmentCount() {
    return perform<int>([this] { return m_linkEnrichments.activeCount(); });
}

QFuture<int> ClipRecordStorageService::pendingLinkEnrichmentCount() {
    return perform<int>([this] { return m_linkEnrichments.pendingCount(); });
}

// To be called on the worker. The queue either hands back an input to start now or keeps it
// pending until finishLinkEnrichment asks for the next.
void ClipRecordStorageService::enqueueLinkEnrichment(const LinkEnrichmentInput& input) {
    if (const auto startNow = m_linkEnrichments.enqueue(input)) startLinkEnrichment(*startNow);
}

// Each start has to lead to one finishLinkEnrichment, whether or not the page could be read, or
// pending links would go on waiting. The finish is queued on the worker because the queue has no
// lock. When the service is gone, so is its queue, and nothing needs finishing.
void ClipRecordStorageService::startLinkEnrichment(const LinkEnrichmentInput& input) {
    runDetached([weak = weak_from_this(), input] {
        const std::shared_ptr<ClipRecordStorageService> self = weak.lock();
        if (!self) return;
        self->enrichLinkRecord(input.recordID, input.url);
        ClipRecordStorageService* service = self.get();
        self->perform<void>([service] { service->finishLinkEnrichment(); });
    });
}

void ClipRecordStorageService::finishLinkEnrichment() {
    if (const auto next = m_linkEnrichments.finish()) startLinkEnrichment(*next);
}

// Fetches the page data and writes it to the clip. The plain request goes first; the web view is
// asked only if that answer is missing or not sufficient. Its values then win and the first answer
// fills the gaps: a title from the request and an image from the web view end up together. Without
// a web view result the first answer is used as it is, even when there is none.
bool ClipRecordStorageService::enrichLinkRecord(const QUuid& recordID, const QUrl& url) {
    const QString address = url.toString(QUrl::FullyEncoded);
    const std::shared_ptr<LinkMediaEnrichment> media = linkMediaEnrichment();
    std::optional<WebpageMetadata> page;
    if (media) {
        const std::optional<WebpageMetadata> http = media->webpageMetaViaURLSession(address);
        if (http && http->hasMetadataSufficientToSkipWebView()) {
            page = http;
        } else if (const auto web = media->webpageMetaViaWebview(address, 10.0)) {
            page = web->fillingMissingValues(http);
        } else {
            page = http;
        }
    }
    qCInfo(lcClipStore).noquote() << "🔗 网页元数据:"
                                  << (page ? page->title.value_or(QStringLiteral("(无标题)"))
                                           : QStringLiteral("(无)"));

    LinkMetadataUpdate update;
    if (page) {
        update.title = page->title;
        if (page->image && !page->image->isEmpty()) update.image = ThumbnailDataFactory::linkPreviewData(*page->image);
        update.favicon = page->favicon;
    }
    // Blocks until the worker has written the row. Both callers run this on a detached thread; a
    // call from the worker would hold up the very thread that has to do the write.
    const bool updated = updateRecordToLink(recordID, update).result();
    if (updated) qCInfo(lcClipStore).noquote() << "✅ 链接已更新:" << address;
    return updated;
}

// Text that is no web address gives false at once, without a thread. Otherwise the future tells
// whether the clip was updated, once the page data is in. This path bypasses m_linkEnrichments, so
// it neither waits behind pending links nor shows up in the two counts.
QFuture<bool> ClipRecordStorageService::convertRecordToLinkIfNeeded(const QUuid& recordID, const QString& text) {
    const std::optional<QUrl> url = webAddress(text);
    if (!url) return QtFuture::makeReadyFuture(false);
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    runDetached([weak = weak_from_this(), promise, recordID, url = *url] {
        const std::shared_ptr<ClipRecordStorageService> self = weak.lock();
        // A result is added in both cases, so a caller waiting on the future gets an answer even
        // when the service is gone.
        promise->addResult(self ? self->enrichLinkRecord(recordID, url) : false);
        promise->finish();
    });
    return future;
}

QFuture<bool> ClipRecordStorageService::convertRecordToRichTextIfNeeded(const QUuid& recordID,
                                                                        const std::optional<QString>& richText,
                                                                        std::optional<RichTextFormat> format) {
    // Both parts are needed, as in insertCapturedText; a rich text that is present but empty
    // passes this test.
    if (!richText || !format) {
        qCInfo(lcClipStore) << "ℹ️ 没有富文本数据";
        return QtFuture::makeReadyFuture(false);
    }
    return updateRecordToRichText(recordID, *richText, *format);
}
