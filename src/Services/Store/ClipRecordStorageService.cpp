/*
 * Turns captures into stored clips, changes or erases them, and fills in later what takes time to
 * find out: sizes, thumbnails, video covers, link metadata and the search index. Store work is
 * queued on one worker with perform and runs in a frame that turns a store error into a fallback
 * value. Slow reading and web look-ups run as background jobs, which hold a weak reference to the
 * service and queue their results back on the worker. A clip is stored before its follow-up jobs
 * start, since they write to its row by id. The jobs check for a stop, and the constructor and
 * create() queue what an earlier run left undone.
 */
#include "Services/Store/ClipRecordStorageService.h"

#include "Services/Store/ClipRecordBackgroundJobs.h"
#include "Services/Store/ClipRecordCaptures.h"
#include "Services/Store/ClipRecordFileJobs.h"
#include "Services/Store/ClipRecordUpdates.h"
#include "Services/Store/PendingImageThumbnails.h"
#include "Services/Enrichment/LinkMediaEnrichment.h"
#include "Services/App/TrayNotices.h"
#include "Storage/Clips/ClipRecordSearchIndex.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Files/ImageFileStorage.h"
#include "Base/Logging.h"
#include "Utils/Images/ThumbnailDataFactory.h"

#include <QPromise>

PELU_LOGGING_CATEGORY(lcClipStore, "clip-record-storage-service")

namespace {

// The copied files a job reads, as its description names them.
QString describedFiles(const QList<QUrl>& files) {
    if (files.isEmpty()) return QStringLiteral("none");
    // A local file is named by its plain path, anything else by its URL as shown to users.
    const QUrl& first = files.first();
    QString named = first.isLocalFile() ? first.toLocalFile() : first.toDisplayString();
    // Three files starting with /tmp/a.txt give "/tmp/a.txt and 2 more"; a single file is named
    // alone.
    if (files.size() > 1) named += QStringLiteral(" and %1 more").arg(files.size() - 1);
    return named;
}

}  // namespace

// The service has to be owned by a shared_ptr: without one weak_from_this() is empty, and each
// background job would take the service for gone and drop its work. The constructor has already
// queued the first index batch when these two jobs are added.
std::shared_ptr<ClipRecordStorageService> ClipRecordStorageService::create(std::shared_ptr<ModelContainer> container) {
    auto service = std::make_shared<ClipRecordStorageService>(std::move(container));
    // Queued once the service is shared: the jobs they start take a weak
    // reference to it, which its constructor has none of yet.
    service->perform<void>([raw = service.get()] { raw->resumeImageThumbnails(); });
    service->perform<void>([raw = service.get()] { raw->resumeFileSizes(); });
    return service;
}

// The worker is built from m_container, not from the moved-from parameter, so m_container has to
// be declared before m_worker: members are initialized in the order of their declaration.
ClipRecordStorageService::ClipRecordStorageService(std::shared_ptr<ModelContainer> container)
    : m_container(std::move(container)), m_worker(std::make_unique<StoreWorker>(m_container, "pelu-clip-store")) {
    // -1 marks the first batch of a start, the one that finds out whether there is anything to
    // index. Later batches pass the rowid to go on from.
    perform<void>([this] { backfillSearchIndex(-1); });
}

ClipRecordStorageService::~ClipRecordStorageService() {
    // Set before the shutdown, so that an index batch starting from here on returns at once and
    // queues no further one.
    m_closing = true;
    m_worker->shutDown();
}

// MARK: - Search index

QFuture<bool> ClipRecordStorageService::isSearchIndexComplete() {
    // False also stands for a state that could not be read, as it is the fallback given to the
    // frame.
    return perform<bool>([this] {
        return inFrame("❌ 读取搜索索引状态失败:", false,
                       [](StoreContext& context) { return ClipRecordSearchIndex::isComplete(context.db()); });
    });
}

// Handles one batch of at most 500 and queues itself for the next, so the whole index is built by
// a chain of short jobs. With stored progress 1200, the call with -1 goes on from 1200; if that
// batch returns 1700, the next job gets 1700 and skips the opening checks.
void ClipRecordStorageService::backfillSearchIndex(qint64 afterRowid) {
    if (m_closing) return;  // the next start goes on with it
    constexpr int batch = 500;
    // An empty value ends the chain. It comes from an index that already covers every clip, from a
    // batch that had nothing left to do, and from a store error, after which the next start tries
    // again.
    const std::optional<qint64> last =
        inFrame("❌ 建立搜索索引失败:", std::optional<qint64>(), [&](StoreContext& context) {
            qint64 from = afterRowid;
            // Checked once per start, not per batch: a rowid of 0 or more means that an earlier
            // batch of this run has been through here.
            if (afterRowid < 0) {
                bool covered = false;
                // The checks and the reopening share one transaction, so they judge and change the
                // same state of the store.
                context.transaction([&] {
                    // An unfinished index is not reopened: covered stays false and the filling
                    // goes on from its stored progress.
                    if (!ClipRecordSearchIndex::isComplete(context.db())) return;
                    // An index marked complete is still compared with the clips, since the mark
                    // alone does not show that the two agree. Only a mismatch here leads to
                    // building it again.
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
            // Each batch commits on its own, so a stop loses at most the batch under way.
            context.transaction([&] { done = ClipRecordTable::backfillSearchIndex(context.db(), from, batch); });
            if (!done) qCInfo(lcClipStore) << "✅ 搜索索引已建立";
            return done;
        });
    // One batch per job, so captures queued meanwhile are not held up.
    if (last) perform<void>([this, next = *last] { backfillSearchIndex(next); });
}

// R is deduced from the fallback, so callers pass a typed value such as std::optional<qint64>()
// rather than std::nullopt. The body has to return something that converts to it.
template <typename R, typename F>
R ClipRecordStorageService::inFrame(const char* failure, R fallback, F&& body) {
    return m_worker->inFrame(lcClipStore, failure, std::move(fallback), std::forward<F>(body));
}

// The frame for new clips. Unlike inFrame it also tells TrayNotices how the write went, so that a
// capture that could not be stored does not go unnoticed. Only a StoreError becomes the fallback;
// any other exception passes through.
template <typename R, typename F>
R ClipRecordStorageService::captureFrame(const char* failure, R fallback, F&& body) {
    try {
        StoreContext context(m_worker->connection());
        R result = body(context);
        // Reached once the body has returned, which for insertCaptured is after its transaction,
        // so success is not reported for a write that was rolled back.
        TrayNotices::shared().reportWriteSuccess(TrayNotices::WriteTarget::store);
        return result;
    } catch (const StoreError& error) {
        qCCritical(lcClipStore).noquote() << QString::fromUtf8(failure) << error.message();
        // An error whose code does not count as a write failure is logged without a notice.
        if (TrayNotices::isWriteFailureCode(error.sqliteCode()))
            TrayNotices::shared().reportWriteFailure(TrayNotices::WriteTarget::store,
                                                 TrayNotices::writeFailureFromStoreCode(error.sqliteCode()),
                                                 error.message());
        return fallback;
    }
}


// Writes the record and marks it as changed in one transaction, and returns the record's own id,
// which was set before the insert. Empty means that the store refused it. undoFiles may be null;
// it is for files that were made for this clip alone.
std::optional<QUuid> ClipRecordStorageService::insertCaptured(const ClipRecord& record, const char* failure,
                                                              const std::function<void()>& undoFiles) {
    return captureFrame(failure, std::optional<QUuid>(), [&](StoreContext& context) {
        try {
            context.transaction([&] {
                ClipRecordTable::insert(context.db(), record);
                context.changed(record.id);
            });
        } catch (const StoreError&) {
            // The files go first, then the error travels on to captureFrame, which logs it and
            // returns the fallback. Swallowing it here would make a failed insert return an id.
            if (undoFiles) undoFiles();
            throw;
        }
        return std::optional<QUuid>(record.id);
    });
}

// MARK: - Text captures

QFuture<std::optional<QUuid>> ClipRecordStorageService::addText(const ClipRecordSource& source, const QString& text,
                                                                bool hiddenInHistory) {
    // Everything is captured by value: the job runs later on the worker, when the caller's
    // references may no longer be valid.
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

std::optional<QUuid> ClipRecordStorageService::insertText(const ClipRecordSource& source, const QString& text,
                                                          bool hiddenInHistory) {
    return insertTextRecord(ClipRecordCaptures::newRecord(ClipRecordType::text, source, text, hiddenInHistory));
}

std::optional<QUuid> ClipRecordStorageService::insertColor(const ClipRecordSource& source, const QString& text,
                                                           const QString& color,
                                                           std::optional<ColorFormat> colorFormat) {
    return insertTextRecord(ClipRecordCaptures::colorRecord(source, text, color, colorFormat));
}

std::optional<ClipRecordStorageService::CapturedTextInsertResult> ClipRecordStorageService::insertCapturedText(
    const ClipRecordSource& source, const QString& text, const std::optional<QString>& richText,
    std::optional<RichTextFormat> richTextFormat) {
    // The type is decided from the content, so the same call may store plain text, rich text, a
    // color or a link. The result carries the type back because the caller cannot know it
    // beforehand.
    const ClipRecordCaptures::CapturedText captured =
        ClipRecordCaptures::capturedText(source, text, richText, richTextFormat);
    const std::optional<QUuid> id = insertTextRecord(captured.record);
    if (!id) return std::nullopt;
    // Queued only after the insert succeeded: the look-up finds the clip by this id and would have
    // nothing to update otherwise.
    if (captured.link) enqueueLinkEnrichment(LinkEnrichmentInput{*id, *captured.link});
    return CapturedTextInsertResult{*id, captured.record.type};
}

// The record type picks the log texts; the insert itself is the same for all. A type without a
// case of its own is stored too, under the text messages.
std::optional<QUuid> ClipRecordStorageService::insertTextRecord(const ClipRecord& record) {
    switch (record.type) {
    case ClipRecordType::color: {
        qCInfo(lcClipStore) << "💾 开始保存颜色内容";
        const std::optional<QUuid> id = insertCaptured(record, "❌ 保存颜色内容失败:");
        if (id) qCInfo(lcClipStore).noquote() << "✅ 颜色内容已保存:" << record.text.value_or(QString());
        return id;
    }
    case ClipRecordType::link:
        return insertCaptured(record, "❌ 保存链接内容失败:");
    case ClipRecordType::richText:
        return insertCaptured(record, "❌ 保存富文本内容失败:");
    default: {
        qCInfo(lcClipStore) << "💾 开始保存文本内容";
        const std::optional<QUuid> id = insertCaptured(record, "❌ 保存文本内容失败:");
        if (id) qCInfo(lcClipStore) << "✅ 文本内容已保存";
        return id;
    }
    }
}

// MARK: - Deletion

QFuture<bool> ClipRecordStorageService::deleteRecord(const QUuid& id, ClipRecordDeleteMode mode) {
    return perform<bool>([this, id, mode] {
        return inFrame("❌ 删除剪贴板记录失败:", false,
                       [&](StoreContext& context) { return ClipRecordUpdates::remove(context, id, mode); });
    });
}

// MARK: - Updates

template <typename F>
bool ClipRecordStorageService::changeRecord(const QUuid& id, const char* failure, const char* missing, F&& change) {
    // Shared by updates that touch one clip. The change callback returns whether it found the row,
    // and the clip is marked as changed only then. A missing row is no store error: the
    // transaction ends normally, the missing text is logged with the id, and the result is false.
    return inFrame(failure, false, [&](StoreContext& context) {
        // Kept outside the transaction because its body returns nothing; the verdict is read after
        // the transaction has ended.
        bool found = false;
        context.transaction([&] {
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
    return perform<bool>([this, id, metadata] {
        return inFrame("❌ 更新链接信息失败:", false,
                       [&](StoreContext& context) { return ClipRecordUpdates::setLink(context, id, metadata); });
    });
}

// MARK: - Paste statistics

QFuture<void> ClipRecordStorageService::incrementPasteStats(const QUuid& recordID) {
    return perform<void>([this, recordID] {
        // The future carries no value, so callers learn when the job is over but not whether the
        // clip was found; that goes to the log alone.
        const bool done = changeRecord(recordID, "❌ 更新粘贴统计失败:", "❌ 更新粘贴统计失败，找不到记录:",
                                       [&](StoreDatabase& db) {
                                           // The time is taken when the job runs, so a paste that
                                           // waited behind other jobs is stamped slightly late.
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

// Serves both public forms: without a date the erasure has no time limit, with one it is bounded
// by it. What is spared in either case is up to ClipRecordUpdates.
void ClipRecordStorageService::eraseHistoryNow(const std::optional<QDateTime>& before) {
    const char* failure = before ? "❌ 按时间清理历史失败:" : "❌ 清除历史失败:";
    inFrame(failure, false, [&](StoreContext& context) {
        ClipRecordUpdates::eraseHistory(context, before);
        // The frame needs a value to return; nobody reads this one.
        return true;
    });
}

// MARK: - Background jobs

ClipRecordBackgroundWorkLimiter& ClipRecordStorageService::backgroundFileWorkLimiter() {
    return ClipRecordBackgroundJobs::fileWorkLimiter();
}

bool ClipRecordStorageService::waitForBackgroundJobs(std::chrono::milliseconds timeout) {
    return ClipRecordBackgroundJobs::waitForAll(timeout);
}

void ClipRecordStorageService::setLinkMediaEnrichment(std::weak_ptr<LinkMediaEnrichment> enrichment) {
    // The setter and the getter may run on different threads, as background jobs call the getter,
    // so the pointer is guarded by its own mutex.
    std::lock_guard lock(m_enrichmentMutex);
    m_enrichment = std::move(enrichment);
}

std::shared_ptr<LinkMediaEnrichment> ClipRecordStorageService::linkMediaEnrichment() const {
    std::lock_guard lock(m_enrichmentMutex);
    // The service does not keep the enrichment alive; the returned pointer does, for as long as
    // the caller holds it. Null when none was set or it is already gone, which callers have to
    // check.
    return m_enrichment.lock();
}

// MARK: Image and file captures

template <typename Prepare, typename Insert>
QFuture<std::optional<QUuid>> ClipRecordStorageService::prepareThenInsert(QString what, Prepare prepare, Insert insert) {
    // Shared by the job and by the worker job it queues, because a QPromise can be moved but not
    // copied. The caller gets the future at once, and it finishes after the insert.
    auto promise = std::make_shared<QPromise<std::optional<QUuid>>>();
    QFuture<std::optional<QUuid>> future = promise->future();
    promise->start();
    // A copied path may name anything (a named pipe, a file on a mount that
    // does not answer, an image that takes seconds to decode): it is read here,
    // so the worker goes on with every other write meanwhile.
    ClipRecordBackgroundJobs::run(
        std::move(what),
        [weak = weak_from_this(), promise, prepare = std::move(prepare), insert = std::move(insert)] {
            // Runs before the service is locked, so a read that hangs does not by itself keep the
            // service alive.
            auto prepared = prepare();
            const std::shared_ptr<ClipRecordStorageService> self = weak.lock();
            if (!self) {
                // The promise is finished on this path too: otherwise a caller waiting for the
                // capture would not get its regular empty answer.
                promise->addResult(std::nullopt);
                promise->finish();
                return;
            }
            // The queued job takes a raw pointer on purpose. With a shared one the worker could
            // drop the last reference, and the destructor, which shuts the worker down, would then
            // run on the worker's own thread.
            ClipRecordStorageService* service = self.get();
            self->perform<void>([service, promise, prepared = std::move(prepared), insert] {
                promise->addResult(insert(service, prepared));
                promise->finish();
            });
        },
        ClipRecordBackgroundJobs::Priority::capture);
    // Returned before anything has been read; waiting for it on the worker would block the very
    // insert it waits for.
    return future;
}

QFuture<std::optional<QUuid>> ClipRecordStorageService::addImage(const ClipRecordSource& source,
                                                                 const ImageInput& imageInput) {
    const QString what = imageInput.isData()
                             ? QStringLiteral("image read: copied data, %1 bytes").arg(imageInput.data().size())
                             : QStringLiteral("image read: ") + imageInput.filePath();
    // Only an image that came as bytes has a file made for it. For a copied path the flag is
    // false, which keeps the undo step away from the user's own file.
    return prepareThenInsert(what, [source, imageInput] { return ClipRecordCaptures::image(source, imageInput); },
                             [managed = imageInput.isData()](ClipRecordStorageService* service,
                                                             const std::optional<ClipRecordCaptures::PreparedImage>&
                                                                 prepared) {
                                 return service->insertImage(prepared, managed);
                             });
}

std::optional<QUuid> ClipRecordStorageService::insertImage(
    const std::optional<ClipRecordCaptures::PreparedImage>& prepared, bool managedFile) {
    // The image could not be prepared, so there is nothing to store and no file to undo.
    if (!prepared) return std::nullopt;
    // A managed copy of the bytes goes again when the clip cannot be written.
    const std::optional<QString> filePath = prepared->record.imageFilePath;
    // Dereferences filePath, so it is passed on below only when there is a path. Capturing by
    // reference is fine because insertCaptured calls it before returning.
    const std::function<void()> undoFiles = [&] { ImageFileStorage::shared().deleteManagedImage(*filePath); };
    const bool thumbnailLater = prepared->thumbnailLater && filePath;
    // Marked before the clip shows: its card never looks failed while the
    // thumbnail is made.
    std::optional<PendingImageThumbnails::Mark> pending;
    // This mark lasts until the function returns. updateImageThumbnail takes one of its own before
    // that, so the clip stays marked without a gap; after a failed insert the mark simply ends
    // here.
    if (thumbnailLater) pending.emplace(prepared->record.id);
    const std::optional<QUuid> id =
        insertCaptured(prepared->record, "❌ 保存图片内容失败:", managedFile && filePath ? undoFiles : nullptr);
    if (!id) return std::nullopt;
    qCInfo(lcClipStore) << "✅ 图片内容已保存";
    if (thumbnailLater) updateImageThumbnail(*id, *filePath);
    return id;
}

QFuture<std::optional<QUuid>> ClipRecordStorageService::addFiles(const ClipRecordSource& source,
                                                                 const QList<QUrl>& files) {
    // The first callback reads the files on a job thread, the second stores the finished record on
    // the worker. The enrichment passed to the first may be null, when none is set or the service
    // is gone.
    return prepareThenInsert(
        QStringLiteral("files read: ") + describedFiles(files),
        [weak = weak_from_this(), source, files] {
            const std::shared_ptr<ClipRecordStorageService> self = weak.lock();
            const std::shared_ptr<LinkMediaEnrichment> media = self ? self->linkMediaEnrichment() : nullptr;
            return ClipRecordCaptures::files(source, files, media.get());
        },
        [](ClipRecordStorageService* service, const ClipRecord& record) { return service->insertFiles(record); });
}

std::optional<QUuid> ClipRecordStorageService::insertFiles(const ClipRecord& record) {
    const std::optional<QUuid> id = insertCaptured(record, "❌ 保存文件内容失败:");
    if (!id) return std::nullopt;
    qCInfo(lcClipStore) << "✅ 文件内容已保存";

    QList<FileInput> inputs;
    // The record has to carry its file list. The entry ids are those just stored, which is how a
    // measured size or a cover finds its row later.
    for (const FileRecord& entry : *record.files) inputs.append(FileInput{entry.id, entry.path, entry.isDirectory});
    // Both follow-up jobs start after the insert, as they would find no entries before it. The
    // clip is therefore visible with size 0 until the measuring is done.
    updateFileSize(*id, inputs);
    if (record.type == ClipRecordType::video) updateVideoThumbnails(*id, inputs);
    return id;
}

// MARK: Background file jobs

void ClipRecordStorageService::updateFileSize(const QUuid& recordId, const QList<FileInput>& files) {
    // Captures hold the files by value and the service weakly. The return value of the measuring
    // is of no use here, since there is no next clip to go on to.
    ClipRecordBackgroundJobs::run(QStringLiteral("file sizes measured: %1%2").arg(files.isEmpty() ? QString() : files.first().path, files.size() > 1 ? QStringLiteral(" and %1 more").arg(files.size() - 1) : QString()), [weak = weak_from_this(), recordId, files] {
        if (!weak.expired()) measureAndWriteSizes(weak, recordId, files);
    });
}

// Runs on a job thread. False tells a caller with more clips to give up, because the jobs were
// stopped or the service is gone; true means go on, even if there was nothing to write. Of three
// entries, one being measured elsewhere, two sizes are queued for writing.
bool ClipRecordStorageService::measureAndWriteSizes(const std::weak_ptr<ClipRecordStorageService>& weak,
                                                    const QUuid& recordId, const QList<FileInput>& files) {
    // The service is not held while the walk runs: a stop that ends the
    // process destroys it without waiting for a walk that does not end.
    const std::optional<QHash<QUuid, qint64>> sizesById = ClipRecordFileJobs::measureSizes(files);
    // Locked only when there are sizes: a stopped measuring returns none and ends here as well.
    const std::shared_ptr<ClipRecordStorageService> self = sizesById ? weak.lock() : nullptr;
    if (!self) return false;
    if (sizesById->isEmpty()) return true;  // another measuring had every entry, or none answered
    ClipRecordStorageService* service = self.get();
    self->perform<void>([service, recordId, sizesById = *sizesById] {
        service->inFrame("❌ 更新文件大小失败:", false, [&](StoreContext& context) {
            // A false from here means that the clip was deleted during the measuring. Nothing is
            // left to update then, so the result is dropped.
            ClipRecordFileJobs::applySizes(context, recordId, sizesById);
            return true;
        });
    });
    // The write is queued at this point, not done.
    return true;
}

// Runs on the worker just to read the list, then leaves the rest to one job that takes the clips
// one after another. Entries whose size really is 0 are in the list at each start and are sorted
// out by measurableAgain.
void ClipRecordStorageService::resumeFileSizes() {
    const auto clips = inFrame("❌ 读取未量出大小的文件失败:", QList<ClipRecordFileJobs::ClipFiles>(),
                               [](StoreContext& context) { return ClipRecordFileJobs::filesSizedZero(context); });
    if (clips.isEmpty()) return;
    ClipRecordBackgroundJobs::run(QStringLiteral("file sizes measured again: %1 clips").arg(clips.size()), [weak = weak_from_this(), clips] {
        for (const ClipRecordFileJobs::ClipFiles& clip : clips) {
            // Asked before each clip, because looking at the entries of a long list may take a
            // while and a stop should not wait for its end.
            if (weak.expired() || ClipRecordBackgroundJobs::stopped()) return;
            const QList<FileInput> measurable = ClipRecordFileJobs::measurableAgain(clip.files);
            // A clip with nothing to measure is skipped, while a false from the measuring ends the
            // whole run; the clips not reached keep their 0 and are found at the next start.
            if (!measurable.isEmpty() && !measureAndWriteSizes(weak, clip.recordId, measurable)) return;
        }
    });
}

void ClipRecordStorageService::updateImageThumbnail(const QUuid& recordId, const QString& path) {
    // The clip stays marked until the thumbnail is written or has failed.
    auto pending = std::make_shared<PendingImageThumbnails::Mark>(recordId);
    ClipRecordBackgroundJobs::run(QStringLiteral("image thumbnail: ") + path, [weak = weak_from_this(), recordId, path, pending] {
        if (weak.expired()) return;
        std::optional<QByteArray> thumbnail;
        {
            // The permit covers the decoding only. It is given back at the end of this block,
            // before the result is queued, so other file work need not wait for the store.
            ClipRecordBackgroundWorkLimiter::Permit permit(ClipRecordBackgroundJobs::fileWorkLimiter());
            thumbnail = ClipRecordCaptures::imageThumbnail(path);
        }
        // Made again at the next start: the clip is still without one.
        if (ClipRecordBackgroundJobs::stopped()) return;
        // Locked after the decoding, so a slow image does not hold the service.
        const std::shared_ptr<ClipRecordStorageService> self = weak.lock();
        if (!self) return;
        ClipRecordStorageService* service = self.get();
        self->perform<void>([service, recordId, thumbnail, pending] {
            bool written = false;
            if (thumbnail) {
                written = service->inFrame("❌ 更新图片缩略图失败:", false, [&](StoreContext& context) {
                    bool found = false;
                    context.transaction([&] {
                        // The clip may have been deleted while its image was decoded; found is
                        // then false and nothing is marked as changed.
                        found = ClipRecordTable::setImageThumbnail(context.db(), recordId, *thumbnail);
                        if (found) context.changed(recordId);
                    });
                    if (found) {
                        qCInfo(lcClipStore).noquote() << "✅ 卡片缩略图已生成:" << StoreDatabase::uuidText(recordId);
                    }
                    return found;
                });
            }
            // Released once the thumbnail is in: the card goes from waiting
            // to the image, never through failed.
            pending->release();
            // Still false when there was no thumbnail, when the write failed and when the clip is
            // gone. In the last case the step below finds no row either and changes nothing.
            if (written) return;
            // No thumbnail came: the card is drawn again, now as failed.
            service->inFrame("❌ 更新图片缩略图失败:", false, [&](StoreContext& context) {
                context.transaction([&] {
                    // The image data is unchanged, so the revision is raised to give the card a
                    // reason to be drawn again.
                    if (ClipRecordTable::bumpRenderRevision(context.db(), recordId)) context.changed(recordId);
                });
                return true;
            });
        });
    });
}

void ClipRecordStorageService::resumeImageThumbnails() {
    const QList<std::pair<QUuid, QString>> images =
        inFrame("❌ 读取缺少缩略图的图片失败:", QList<std::pair<QUuid, QString>>(),
                [](StoreContext& context) { return ClipRecordTable::imagesWithoutThumbnail(context.db()); });
    // One job per image, unlike the sizes; the permit taken in each job limits how many decode at
    // once.
    for (const auto& [id, path] : images) updateImageThumbnail(id, path);
}

void ClipRecordStorageService::updateVideoThumbnails(const QUuid& recordId, const QList<FileInput>& files) {
    // A cover belongs to a clip of exactly one file: two copied videos, an empty list or a folder
    // get none.
    if (files.size() != 1 || files.first().isDirectory) return;
    ClipRecordBackgroundJobs::run(QStringLiteral("video cover: ") + files.first().path, [weak = weak_from_this(), recordId, input = files.first()] {
        // Only a regular file is read as a video: the libraries would wait on a
        // named pipe for good. The stored path is canonical.
        const QString& filePath = input.path;
        // Asked before the service is locked, since the look at the file may wait for its file
        // system.
        if (weak.expired() || !ClipRecordFileJobs::isRegularFile(filePath)) return;
        const std::shared_ptr<ClipRecordStorageService> self = weak.lock();
        if (!self) return;
        const std::shared_ptr<LinkMediaEnrichment> media = self->linkMediaEnrichment();
        // Leaves the clip without a cover when no enrichment is available or it does not handle
        // this file.
        if (!media || !media->canGenerateThumbnail(filePath)) return;
        const LinkMediaEnrichment::VideoThumbnailResult result = ClipRecordFileJobs::extractCover(*media, filePath);
        // A result that arrives after the stop is dropped instead of being queued on a worker that
        // is about to end.
        if (ClipRecordBackgroundJobs::stopped()) return;
        ClipRecordStorageService* service = self.get();
        self->perform<void>([service, recordId, fileID = input.id, result] {
            service->applyVideoThumbnail(recordId, fileID, result.data, result.metadata);
        });
    });
}

void ClipRecordStorageService::applyVideoThumbnail(const QUuid& recordId, const QUuid& fileID,
                                                   const std::optional<QByteArray>& thumbnail,
                                                   const std::optional<VideoFileMetadata>& metadata) {
    // Either part alone is worth writing; with neither there is no write and no notification.
    if (!thumbnail && !metadata) return;
    const std::optional<QString> encoded =
        metadata ? std::optional<QString>(metadata->encoded()) : std::nullopt;
    const bool committed = inFrame("❌ 更新视频封面失败:", false, [&](StoreContext& context) {
        return ClipRecordFileJobs::applyCover(context, recordId, fileID, thumbnail, encoded);
    });
    // Listeners are told only after the store has the values. A failed write and a clip deleted
    // meanwhile both end here, so no cover is announced for a clip that lacks it.
    if (!committed) return;
    ClipRecordBackgroundJobs::postOnMainThread(
        Notifications::VideoThumbnailUpdated{recordId, fileID, thumbnail, encoded});
}

// MARK: Link enrichment

QFuture<int> ClipRecordStorageService::activeLinkEnrichmentCount() {
    // m_linkEnrichments has no lock: the counts, the queueing after a capture and the finishing
    // all run as worker jobs, so a direct read from another thread would race with them.
    return perform<int>([this] { return m_linkEnrichments.activeCount(); });
}

QFuture<int> ClipRecordStorageService::pendingLinkEnrichmentCount() {
    return perform<int>([this] { return m_linkEnrichments.pendingCount(); });
}

void ClipRecordStorageService::enqueueLinkEnrichment(const LinkEnrichmentInput& input) {
    // An empty answer means that the input has to wait; finishLinkEnrichment starts it later.
    if (const auto startNow = m_linkEnrichments.enqueue(input)) startLinkEnrichment(*startNow);
}

void ClipRecordStorageService::startLinkEnrichment(const LinkEnrichmentInput& input) {
    ClipRecordBackgroundJobs::run(QStringLiteral("link enrichment: ") + input.url.toDisplayString(), [weak = weak_from_this(), input] {
        const std::shared_ptr<ClipRecordStorageService> self = weak.lock();
        if (!self) return;
        self->enrichLinkRecord(input.recordID, input.url);
        ClipRecordStorageService* service = self.get();
        // Queued whether or not the look-up succeeded. Without it the look-up would go on counting
        // as active, and the one waiting behind it would not be started.
        self->perform<void>([service] { service->finishLinkEnrichment(); });
    });
}

void ClipRecordStorageService::finishLinkEnrichment() {
    // Each finished look-up starts at most one waiting one, so the number under way does not grow
    // here.
    if (const auto next = m_linkEnrichments.finish()) startLinkEnrichment(*next);
}

// For job threads only: it blocks on the network and then on the worker, so calling it on the
// worker would wait for a job that cannot start. Returns whether the clip was updated, not whether
// a page was found.
bool ClipRecordStorageService::enrichLinkRecord(const QUuid& recordID, const QUrl& url) {
    const QString address = url.toString(QUrl::FullyEncoded);
    const std::shared_ptr<LinkMediaEnrichment> media = linkMediaEnrichment();
    std::optional<WebpageMetadata> page;
    // A stop ends the look-up between its steps: no page is read and no
    // clip changed once it has begun.
    const auto stopping = [] { return ClipRecordBackgroundJobs::stopped(); };
    if (media && !stopping()) {
        // The plain request comes first, as it is cheaper than loading the page in a web view,
        // which is tried only when the first answer is not sufficient.
        const std::optional<WebpageMetadata> http = media->webpageMetaViaURLSession(address);
        if (stopping() || (http && http->hasMetadataSufficientToSkipWebView())) {
            page = http;
        } else if (const auto web = media->webpageMetaViaWebview(address, 10.0)) {
            // The web view's values win and the plain request fills the gaps: a title found only
            // by the request and an image found only by the web view end up together.
            page = web->fillingMissingValues(http);
        } else {
            // The web view gave nothing, so the first answer is kept, however incomplete, or none
            // at all.
            page = http;
        }
    }
    // Checked again because the look-ups may have taken long; from here on the clip would be
    // changed.
    if (stopping()) return false;
    qCInfo(lcClipStore).noquote() << "🔗 网页元数据:"
                                  << (page ? page->title.value_or(QStringLiteral("(无标题)"))
                                           : QStringLiteral("(无)"));

    // Without a page the update stays empty but is still sent, so a page that cannot be reached
    // does not keep the clip from being handled as a link.
    LinkMetadataUpdate update;
    if (page) {
        update.title = page->title;
        // An empty image is passed over, so the preview is made from actual bytes or left unset.
        if (page->image && !page->image->isEmpty()) update.image = ThumbnailDataFactory::linkPreviewData(*page->image);
        update.favicon = page->favicon;
    }
    // Waits for the worker to finish the write, which lets callers report the real outcome.
    const bool updated = updateRecordToLink(recordID, update).result();
    if (updated) qCInfo(lcClipStore).noquote() << "✅ 链接已更新:" << address;
    return updated;
}

QFuture<bool> ClipRecordStorageService::convertRecordToLinkIfNeeded(const QUuid& recordID, const QString& text) {
    // Text that is not a web address is answered at once with false, without a job.
    const std::optional<QUrl> url = ClipRecordCaptures::webAddress(text);
    if (!url) return QtFuture::makeReadyFuture(false);
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    // Runs outside the queue of m_linkEnrichments, so it neither waits for a turn there nor shows
    // in its counts.
    ClipRecordBackgroundJobs::run(QStringLiteral("link look-up: ") + url->toDisplayString(), [weak = weak_from_this(), promise, recordID, url = *url] {
        const std::shared_ptr<ClipRecordStorageService> self = weak.lock();
        // A service that is gone counts as not converted; the promise is finished either way, so
        // the caller's future completes.
        promise->addResult(self ? self->enrichLinkRecord(recordID, url) : false);
        promise->finish();
    });
    return future;
}

QFuture<bool> ClipRecordStorageService::convertRecordToRichTextIfNeeded(const QUuid& recordID,
                                                                        const std::optional<QString>& richText,
                                                                        std::optional<RichTextFormat> format) {
    // The text is of no use without its format, nor the format without the text, so both are
    // required before anything is queued.
    if (!richText || !format) {
        qCInfo(lcClipStore) << "ℹ️ 没有富文本数据";
        return QtFuture::makeReadyFuture(false);
    }
    return updateRecordToRichText(recordID, *richText, *format);
}
