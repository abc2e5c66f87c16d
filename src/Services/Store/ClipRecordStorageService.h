#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipRecordDeleteMode.h"
#include "Models/ClipRecordSource.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Clips/StoreContext.h"
#include "Storage/Clips/StoreWorker.h"
#include "Services/Store/ClipRecordBackgroundWorkLimiter.h"
#include "Services/Store/ClipRecordCaptures.h"
#include "Services/Store/ClipRecordFileJobs.h"
#include "Models/ImageInput.h"
#include "Services/Enrichment/LinkEnrichmentQueue.h"
#include "Services/Store/LinkMetadataUpdate.h"
#include "Utils/Video/VideoFileMetadata.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class LinkMediaEnrichment;

// The serialised clip store: every write of clips goes through it (the sample
// data's first transaction excepted).
//
// Threading: one worker thread with a FIFO queue runs the operations one at a
// time, each in a fresh StoreContext and one transaction. Every public
// operation returns at once with a QFuture of its result:
//   - to continue on the main thread: future.then(qApp, [](auto result) { ... });
//   - tests and background jobs may simply block on future.result() /
//     future.waitForFinished() (never from inside the service's own worker).
// Operations never throw: failures are logged and come back as none / false.
// Views learn about each commit from StoreChangeNotifier::committed(ids).
//
// Hold the service in a std::shared_ptr (create()): background jobs keep a
// weak reference and do nothing once the service is gone. create() also takes
// up the work an earlier run left: card thumbnails and file sizes.
class ClipRecordStorageService : public std::enable_shared_from_this<ClipRecordStorageService> {
public:
    struct CapturedTextInsertResult {
        QUuid recordID;
        ClipRecordType contentType = ClipRecordType::text;
        bool operator==(const CapturedTextInsertResult&) const = default;
    };

    // What a link enrichment writes: the page title, the stored 456x264 preview
    // and the favicon bytes as fetched (stored only as a file).
    using LinkMetadataUpdate = ::LinkMetadataUpdate;

    static std::shared_ptr<ClipRecordStorageService> create(std::shared_ptr<ModelContainer> container);
    explicit ClipRecordStorageService(std::shared_ptr<ModelContainer> container);
    ~ClipRecordStorageService();
    ClipRecordStorageService(const ClipRecordStorageService&) = delete;
    ClipRecordStorageService& operator=(const ClipRecordStorageService&) = delete;

    const std::shared_ptr<ModelContainer>& modelContainer() const { return m_container; }

    // ---- Text captures ----
    QFuture<std::optional<QUuid>> addText(const ClipRecordSource& source, const QString& text, bool hiddenInHistory);
    QFuture<std::optional<QUuid>> addColor(const ClipRecordSource& source, const QString& text, const QString& color,
                                           std::optional<ColorFormat> colorFormat);
    // A colour notation becomes a colour clip, an address with the exact scheme
    // "http" or "https" a link clip (queued for enrichment), text with rich text
    // and its format a rich-text clip, anything else a text clip.
    QFuture<std::optional<CapturedTextInsertResult>> addCapturedText(const ClipRecordSource& source,
                                                                     const QString& text,
                                                                     const std::optional<QString>& richText,
                                                                     std::optional<RichTextFormat> richTextFormat);

    // ---- Updates, deletion, paste statistics, erasure ----
    QFuture<bool> deleteRecord(const QUuid& id, ClipRecordDeleteMode mode);
    QFuture<bool> updateRecordToColor(const QUuid& id, const QString& color);
    QFuture<bool> updateRecordToLink(const QUuid& id, const LinkMetadataUpdate& metadata);
    QFuture<bool> updateRecordToRichText(const QUuid& id, const QString& richText, RichTextFormat format);
    QFuture<void> incrementPasteStats(const QUuid& recordID);
    // Clips in a space are hidden from the history; every other clip is deleted.
    QFuture<void> eraseHistory();
    // The same for history clips (not hidden) created strictly before the cut-off.
    QFuture<void> eraseHistory(const QDateTime& before);

    // Whether the store's search index holds every clip. A store written before
    // the index existed is indexed in the background after the service starts.
    QFuture<bool> isSearchIndexComplete();

    // ==== Image and file captures, background file jobs, link enrichment ====
    // (the clips are made by ClipRecordCaptures, the file jobs' work is done by
    // ClipRecordFileJobs on threads of ClipRecordBackgroundJobs)

    using LinkEnrichmentInput = ::LinkEnrichmentInput;

    // An image clip. Bytes are kept as a managed file named by the clip's id; a
    // file path is referred to where it lies. None when no image can be decoded
    // (the capture then keeps a file as a files clip) or the insert fails. The
    // image is read on a thread of the capture's own, never on the worker; the
    // card thumbnail of a large image comes later, from a background job.
    QFuture<std::optional<QUuid>> addImage(const ClipRecordSource& source, const ImageInput& imageInput);

    // A video clip (one regular file that the video thumbnailer accepts) or a
    // files clip, one entry per URL in order. The paths are looked at on a
    // thread of the capture's own; sizes, and a video's cover and metadata,
    // are filled in later by background jobs.
    QFuture<std::optional<QUuid>> addFiles(const ClipRecordSource& source, const QList<QUrl>& files);

    // The link and media enrichment that the background jobs use; may be empty:
    // links then stay links without title, preview or favicon, and no file is
    // taken for a video.
    void setLinkMediaEnrichment(std::weak_ptr<LinkMediaEnrichment> enrichment);

    // The sample data's conversions of an example text clip: an http(s) address
    // is enriched right away (outside the queue and its limit) and becomes a
    // link clip; rich text with its format turns the clip into a rich-text clip.
    QFuture<bool> convertRecordToLinkIfNeeded(const QUuid& recordID, const QString& text);
    QFuture<bool> convertRecordToRichTextIfNeeded(const QUuid& recordID, const std::optional<QString>& richText,
                                                  std::optional<RichTextFormat> format);

    // The one limiter of file measurements and video extractions of the process.
    static ClipRecordBackgroundWorkLimiter& backgroundFileWorkLimiter();

    // Waits until no background job of any clip store runs (their last writes
    // may still be queued on a worker). False when the time ran out.
    static bool waitForBackgroundJobs(std::chrono::milliseconds timeout);

    // Link enrichments running and waiting now (read on the worker).
    QFuture<int> activeLinkEnrichmentCount();
    QFuture<int> pendingLinkEnrichmentCount();

private:
    // The operation frame: a fresh context on the worker's connection. A
    // StoreError thrown by the body is logged at error level with `failure`
    // and the error's description, and `fallback` is returned.
    template <typename R, typename F>
    R inFrame(const char* failure, R fallback, F&& body);
    // The frame of a capture's insert: as inFrame, and a failed write (full
    // disk, read-only folder, no permission) is told to the user, once until
    // a capture is written again.
    template <typename R, typename F>
    R captureFrame(const char* failure, R fallback, F&& body);

    // Runs `change(db)` in one transaction; it writes only its own columns of
    // the clip and returns whether the clip exists. A missing clip is logged
    // with `missing` and gives false.
    template <typename F>
    bool changeRecord(const QUuid& id, const char* failure, const char* missing, F&& change);

    // Queues `fn` on the worker and returns its future.
    template <typename R, typename F>
    QFuture<R> perform(F&& fn) {
        return m_worker->template submit<R>(std::forward<F>(fn));
    }

    // Inserts a captured clip in one transaction (in the capture frame); a
    // failed write runs `undoFiles` first, when given.
    std::optional<QUuid> insertCaptured(const ClipRecord& record, const char* failure,
                                        const std::function<void()>& undoFiles = nullptr);
    std::optional<QUuid> insertText(const ClipRecordSource& source, const QString& text, bool hiddenInHistory);
    std::optional<QUuid> insertColor(const ClipRecordSource& source, const QString& text, const QString& color,
                                     std::optional<ColorFormat> colorFormat);
    std::optional<CapturedTextInsertResult> insertCapturedText(const ClipRecordSource& source, const QString& text,
                                                               const std::optional<QString>& richText,
                                                               std::optional<RichTextFormat> richTextFormat);
    // Inserts a text, colour, link or rich-text clip, logged by its kind.
    std::optional<QUuid> insertTextRecord(const ClipRecord& record);
    void eraseHistoryNow(const std::optional<QDateTime>& before);
    // Indexes the next batch of clips after `afterRowid` and queues the one after it.
    void backfillSearchIndex(qint64 afterRowid);

    // ==== Image and file captures, background file jobs, link enrichment ====
    using FileInput = ClipRecordFileJobs::FileInput;

    // Runs `prepare` on a thread of its own (it reads what was copied), then
    // `insert` with its result on the worker. The future has insert's result;
    // none when the service went meanwhile. `what` names the job's work.
    template <typename Prepare, typename Insert>
    QFuture<std::optional<QUuid>> prepareThenInsert(QString what, Prepare prepare, Insert insert);
    std::optional<QUuid> insertImage(const std::optional<ClipRecordCaptures::PreparedImage>& prepared,
                                     bool managedFile);
    std::optional<QUuid> insertFiles(const ClipRecord& record);
    std::shared_ptr<LinkMediaEnrichment> linkMediaEnrichment() const;

    // Background file jobs: started from the worker, measuring and extracting on
    // threads of their own, writing back through the worker.
    void updateFileSize(const QUuid& recordId, const QList<FileInput>& files);
    // On a job thread: measures the entries and writes their sizes through
    // the worker. False when the jobs were stopped or the service went.
    static bool measureAndWriteSizes(const std::weak_ptr<ClipRecordStorageService>& weak, const QUuid& recordId,
                                     const QList<FileInput>& files);
    // Measures again the entries that a stop left at size 0 (see
    // ClipRecordFileJobs::measurableAgain), one clip after another, in a job
    // that alone asks the file system what an entry holds.
    void resumeFileSizes();
    // The clip is a PendingImageThumbnails entry until its thumbnail is
    // written; one that cannot be made raises its render revision instead, so
    // that its card is drawn again as failed.
    void updateImageThumbnail(const QUuid& recordId, const QString& path);
    // Makes the card thumbnails that an earlier run did not finish.
    void resumeImageThumbnails();
    void updateVideoThumbnails(const QUuid& recordId, const QList<FileInput>& files);
    void applyVideoThumbnail(const QUuid& recordId, const QUuid& fileID, const std::optional<QByteArray>& thumbnail,
                             const std::optional<VideoFileMetadata>& metadata);

    // Link enrichment queue: at most three at once, first come first served.
    void enqueueLinkEnrichment(const LinkEnrichmentInput& input);
    void startLinkEnrichment(const LinkEnrichmentInput& input);
    void finishLinkEnrichment();
    // Fetches the page, stores title, preview and favicon. Blocks: job threads only.
    bool enrichLinkRecord(const QUuid& recordID, const QUrl& url);

    LinkEnrichmentQueue m_linkEnrichments;  // worker only
    mutable std::mutex m_enrichmentMutex;
    std::weak_ptr<LinkMediaEnrichment> m_enrichment;

    std::shared_ptr<ModelContainer> m_container;
    std::atomic<bool> m_closing{false};  // set when the service goes: background batches stop
    std::unique_ptr<StoreWorker> m_worker;  // last: destroyed first, finishing queued work
};
