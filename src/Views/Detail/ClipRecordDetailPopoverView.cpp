/*
 * Builds the detail view of one clip and keeps it current. The constructor reads the clip if it
 * came incomplete, makes the layout, then listens to store commits, language changes and video
 * thumbnail messages. What concerns this clip ends in showRecord, which sets header and footer
 * each time but replaces the content widget only when contentKey differs or the caller forces it.
 * Long texts are counted on a worker thread, and countStop_, countedText_ and lastCounts_ tie a
 * late result to the text on show. Two replaceable readers are asked before the store wherever
 * clips or spaces are read.
 */
#include "Views/Detail/ClipRecordDetailPopoverView.h"
#include "Base/PoolCall.h"

#include "Views/Shell/Services.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/StoreChangeNotifier.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Notifications/Notifications.h"
#include "Utils/Text/TextExcerpt.h"
#include "Utils/Video/VideoFileMetadataCache.h"
#include "Views/Detail/ClipRecordDetailAction.h"
#include "Views/Detail/ClipRecordDetailColorContent.h"
#include "Views/Detail/ClipRecordDetailFooterFormatter.h"
#include "Views/Detail/ClipRecordDetailImageContent.h"
#include "Views/Detail/ClipRecordDetailKeyMonitor.h"
#include "Views/Detail/ClipRecordDetailLinkContent.h"
#include "Views/Detail/ClipRecordDetailMultipleFilesContent.h"
#include "Views/Detail/ClipRecordDetailPlaceholder.h"
#include "Views/Detail/ClipRecordDetailPopoverLayout.h"
#include "Views/Detail/ClipRecordDetailRichTextContent.h"
#include "Views/Detail/ClipRecordDetailSingleFileContent.h"
#include "Views/Detail/ClipRecordDetailTextContent.h"
#include "Views/Detail/ClipRecordDetailURLResolver.h"
#include "Views/Detail/ClipRecordDetailVideoContent.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

// A function-local static handed out by reference, so setReaders can assign to it. While it is
// empty it tests false, and the read functions below turn to the store.
ClipRecordDetailPopoverView::RecordReader& recordReader() {
    static ClipRecordDetailPopoverView::RecordReader reader;
    return reader;
}
ClipRecordDetailPopoverView::SpacesReader& spacesReader() {
    static ClipRecordDetailPopoverView::SpacesReader reader;
    return reader;
}

// The clip as the popover shows it: of a long text only as much as it lays out.
std::optional<ClipRecord> readRecord(const QUuid& id) {
    // A reader that is set decides alone: when it finds nothing, the store is not asked as well.
    if (recordReader()) {
        return recordReader()(id);
    }
    Services* services = Services::shared();
    if (services && services->modelContext) {
        return services->modelContext->detail(id);
    }
    return std::nullopt;
}

// Reads a clip whole on a worker thread (the counts of a text read only in part).
ClipRecordQueries::WholeRecordReader wholeRecordReader() {
    // Returned by value, so the worker thread holds its own copy. A replaced reader is therefore
    // also called off the main thread and must bear that.
    if (recordReader()) {
        return recordReader();
    }
    Services* services = Services::shared();
    if (services && services->modelContext) {
        return services->modelContext->wholeRecordReader();
    }
    // An empty function stands for "nothing to read with"; textRow tests for it before calling,
    // and its count then ends without a result.
    return {};
}

// The text the footer counts.
QString countedTextOf(const ClipRecord& record) {
    // Only a missing text falls back to the rich text source, markup included. A text that is
    // present but empty counts as empty.
    if (record.type == ClipRecordType::richText && !record.text) {
        return record.richText.value_or(QString());
    }
    return record.text.value_or(QString());
}

// A record that is only a list row has no files or bytes; it still serves when
// the store cannot be read (no store yet).
QList<ClipSpace> readSpaces() {
    if (spacesReader()) {
        return spacesReader()();
    }
    Services* services = Services::shared();
    if (services && services->modelContext) {
        return services->modelContext->spaces();
    }
    return {};
}

}  // namespace

// The readers are shared by all popovers, so one already open uses the new ones from its next read
// on.
void ClipRecordDetailPopoverView::setReaders(RecordReader records, SpacesReader spaces) {
    recordReader() = std::move(records);
    spacesReader() = std::move(spaces);
}

ClipRecordDetailPopoverView::ClipRecordDetailPopoverView(const ClipRecord& record, AppState* appState,
                                                         QWidget* parent)
    : QWidget(parent), record_(record), appState_(appState) {
    setObjectName(QStringLiteral("ClipRecordDetailPopoverView"));
    setFixedSize(ClipRecordDetailPopoverLayout::width, ClipRecordDetailPopoverLayout::height);
    // A clip read just before with all the popover shows is not read again.
    const bool whole = record.blobsLoaded && record.filesLoaded && !record.textIsPrefix;
    // A read that finds nothing leaves the passed record in place, so the popover opens with
    // whatever that record carries.
    if (!whole) {
        if (auto full = readRecord(record.id)) {
            record_ = *full;
        }
    }
    // Read before the layout is made, because the layout takes the spaces in its constructor. The
    // layout in turn must exist before the connections below, whose handlers use it unchecked.
    spaces_ = readSpaces();
    layout_ = new ClipRecordDetailPopoverLayout(record_, spaces_, this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(layout_);

    const QUuid id = record_.id;
    // The first function tells whether this clip's popover is the open one, the second closes it
    // by clearing the id in the app state. appState_ is a QPointer, so both do nothing once the
    // AppState is destroyed.
    keyMonitor_ = new ClipRecordDetailKeyMonitor(
        this, [this, id] { return appState_ && appState_->detailPopoverClipRecordID() == id; },
        [this] {
            if (appState_) {
                appState_->setDetailPopoverClipRecordID(std::nullopt);
            }
        });

    // A commit naming this clip reads it again in full. Any other commit, one with an empty list
    // of ids included, costs only a read of the spaces.
    connect(&StoreChangeNotifier::shared(), &StoreChangeNotifier::committed, this, [this](const QList<QUuid>& ids) {
        if (ids.contains(record_.id)) {
            reload();
        } else {
            // A space was added, renamed, reordered or deleted: the header follows.
            spaces_ = readSpaces();
            layout_->setHeader(record_, spaces_);
        }
    });
    // Content is forced because contentKey knows nothing of the language: unforced, a content
    // widget would keep texts made in the old one, such as the placeholder for a video without
    // files.
    connect(&L10n::shared(), &L10n::languageChanged, this, [this] { showRecord(record_, true); });
    videoObserver_ = Notifications::observe<Notifications::VideoThumbnailUpdated>(
        this, [this](const Notifications::VideoThumbnailUpdated& message) {
            if (record_.type != ClipRecordType::video) {
                return;
            }
            // The view shows the first file in sorted order, so messages about later files of the
            // same clip are ignored.
            const QList<FileRecord> files = sortedFiles(record_);
            if (message.recordID != record_.id || files.isEmpty() || message.fileID != files.first().id) {
                return;
            }
            // Metadata that does not decode leaves the current one standing. The content is not
            // forced, as an unchanged key lets showRecord update the existing video widget instead
            // of building a new one.
            if (auto metadata = VideoFileMetadata::fromEncoded(message.videoMetadata)) {
                videoMetadata_ = metadata;
                showRecord(record_, false);
            }
        });
    retainFileVideoMetadata();
    showRecord(record_, true);
}

// Tells a running count to stop. The flag is held by shared_ptr, so the worker can still read it
// after the popover is gone.
ClipRecordDetailPopoverView::~ClipRecordDetailPopoverView() { stopCounting(); }

// Raises the flag for the worker first, then lets go of it; the finished count finds another flag,
// or none, in countStop_ and is dropped. Does nothing when no count runs. lastCounts_ stays, so a
// text already counted need not be counted again.
void ClipRecordDetailPopoverView::stopCounting() {
    if (countStop_) {
        countStop_->store(true);
    }
    countStop_.reset();
    countedText_.reset();
}

// Takes one of three ways: a short, complete text is counted at once, the text counted last reuses
// its counts, and anything else goes to a worker thread with an empty row returned for now.
QStringList ClipRecordDetailPopoverView::textRow(const ClipRecord& record) {
    namespace Footer = ClipRecordDetailFooterFormatter;
    const QString text = countedTextOf(record);
    // Length alone does not decide: a text read only in part may be short here and still stand for
    // a long one. A complete text of exactly maxLength is still counted at once.
    if (text.size() <= TextExcerpt::maxLength && !record.textIsPrefix) {
        stopCounting();
        return Footer::textInfo(text);
    }
    // Each commit that touches the clip comes through here, so an unchanged long text must not be
    // counted anew. A count still running for some other text is stopped, or it would later
    // overwrite this row.
    if (lastCounts_ && lastCounts_->first == text) {
        stopCounting();
        return Footer::textInfo(lastCounts_->second);
    }
    // Starting over here would throw away the progress made, and frequent commits could keep the
    // count from ever finishing.
    if (countedText_ && *countedText_ == text) {
        return {};  // still counting this very text
    }
    stopCounting();
    // Many megabytes take seconds to count: the counting runs on a worker
    // thread and stops when the popover goes or shows another text. A text
    // read only in part is read whole there first.
    countedText_ = std::make_unique<QString>(text);
    // Each count gets a new flag. Lowering an old one could revive a stopped count, and the
    // pointer itself tells one count from the next. It must be set before the call below, as both
    // functions copy it.
    countStop_ = std::make_shared<std::atomic<bool>>(false);
    std::function<std::optional<QString>()> whole;
    if (record.textIsPrefix) {
        // Takes the reader and the id rather than the view, since this runs on the worker thread
        // and must not touch members.
        whole = [reader = wholeRecordReader(), id = record.id]() -> std::optional<QString> {
            const std::optional<ClipRecord> full = reader ? reader(id) : std::nullopt;
            return full ? std::optional<QString>(countedTextOf(*full)) : std::nullopt;
        };
    }
    // A counting stopped meanwhile, or followed by another, hands over nothing:
    // its stop flag is no longer the current one.
    PoolCall::run(
        this,
        [text, whole, stop = countStop_]() -> std::optional<ClipRecordDetailFooterFormatter::TextCounts> {
            if (!whole) {
                return ClipRecordDetailFooterFormatter::textCounts(text, stop.get());
            }
            const std::optional<QString> all = whole();
            // The reader is not given the stop flag, so a stop raised during the read is first
            // noticed here, before the counting begins.
            if (!all || stop->load()) {
                return std::nullopt;
            }
            return ClipRecordDetailFooterFormatter::textCounts(*all, stop.get());
        },
        [this, text, stop = countStop_](const std::optional<ClipRecordDetailFooterFormatter::TextCounts>& counts) {
            // Pointers are compared, not values. If text A was being counted and text B took over,
            // countStop_ holds B's flag; A's result arrives with its own flag and is dropped.
            if (countStop_ != stop) {
                return;
            }
            // Cleared even when there are no counts, so isCountingText() turns false and a later
            // textRow may try again.
            countStop_.reset();
            countedText_.reset();
            if (!counts) {
                return;
            }
            lastCounts_.emplace(text, *counts);
            // Replaces the empty row given out at the start. The action is nullopt because text
            // and rich-text clips, the two kinds counted, have none in partsFor either.
            footerRows_ = {ClipRecordDetailFooterFormatter::textInfo(*counts)};
            layout_->setFooter(footerRows_, std::nullopt);
        });
    return {};
}

// Files created at the same moment keep their order in the record, so first(), which the video
// view and its metadata follow, is the same at each call for the same record. A missing list gives
// an empty one.
QList<FileRecord> ClipRecordDetailPopoverView::sortedFiles(const ClipRecord& record) {
    QList<FileRecord> files = record.files.value_or(QList<FileRecord>());
    std::stable_sort(files.begin(), files.end(),
                     [](const FileRecord& a, const FileRecord& b) { return a.createdAt < b.createdAt; });
    return files;
}

std::optional<VideoFileMetadata> ClipRecordDetailPopoverView::displayedVideoMetadata() const {
    if (videoMetadata_) {
        return videoMetadata_;
    }
    const QList<FileRecord> files = sortedFiles(record_);
    if (files.isEmpty()) {
        return std::nullopt;
    }
    return VideoFileMetadataCache::metadata(files.first().id, files.first().videoMetadata);
}

// Overwrites videoMetadata_, an announced one included, with what the cache gives for the first
// file. Hence it runs at construction and when reload finds that file changed, not at every
// commit.
void ClipRecordDetailPopoverView::retainFileVideoMetadata() {
    const QList<FileRecord> files = sortedFiles(record_);
    videoMetadata_ = files.isEmpty() ? std::nullopt
                                     : VideoFileMetadataCache::metadata(files.first().id, files.first().videoMetadata);
}

// Not a pure query: for texts it may start or stop a count through textRow, and for other kinds it
// stops one.
ClipRecordDetailPopoverView::Parts ClipRecordDetailPopoverView::partsFor(const ClipRecord& record) {
    namespace Footer = ClipRecordDetailFooterFormatter;
    Parts parts;
    // A reload may bring the clip back as another kind. A count left over from its time as text
    // would then replace the new footer and remove its action.
    if (record.type != ClipRecordType::text && record.type != ClipRecordType::richText) {
        stopCounting();
    }
    switch (record.type) {
    case ClipRecordType::text:
        parts.footerRows = {textRow(record)};
        break;
    case ClipRecordType::richText:
        parts.footerRows = {textRow(record)};
        break;
    case ClipRecordType::link:
        parts.footerRows = {{record.text.value_or(QString())}};
        parts.action = ClipRecordDetailAction::make(record);
        break;
    case ClipRecordType::image:
        parts.footerRows = Footer::imageInfo(record);
        parts.action = ClipRecordDetailAction::make(record);
        break;
    case ClipRecordType::files:
        parts.footerRows = {Footer::filesInfo(sortedFiles(record))};
        parts.action = ClipRecordDetailAction::make(record);
        break;
    case ClipRecordType::video:
        parts.footerRows = Footer::videoInfo(record, displayedVideoMetadata());
        parts.action = ClipRecordDetailAction::make(record);
        break;
    case ClipRecordType::color:
        parts.footerRows = {Footer::colorInfo(record)};
        break;
    }
    return parts;
}

// The texts are compared in place: a key joined into one text would copy a
// clip of many megabytes at every store commit.
QStringList ClipRecordDetailPopoverView::contentKey(const ClipRecord& record) const {
    // Seven entries for every clip, then id and path per file. A files clip with 3 files gives 7 +
    // 2 × 3 = 13 entries, a video with 3 files 7 + 2 = 9. A new field that a content view shows
    // must be added here, or its change will not rebuild the view.
    QStringList key{QString::number(int(record.type)), record.text.value_or(QString()),
                    record.richText.value_or(QString()),
                    record.richTextFormat ? rawValue(*record.richTextFormat) : QString(),
                    record.sourceAppId.value_or(QString()), record.imageFilePath.value_or(QString()),
                    record.color.value_or(QString())};
    const QList<FileRecord> files = sortedFiles(record);
    for (const FileRecord& file : files) {
        key << file.id.toString() << file.path;
        if (record.type == ClipRecordType::video) {
            break;  // the video view follows its first file's covers and metadata itself
        }
    }
    return key;
}

// Makes the widget for the kind with this view as parent; showRecord hands it to the layout.
QWidget* ClipRecordDetailPopoverView::makeContent(const ClipRecord& record) {
    // Only the video case sets it again, so showRecord cannot update a video widget that is being
    // replaced.
    videoContent_ = nullptr;
    switch (record.type) {
    case ClipRecordType::text:
        return new ClipRecordDetailTextContent(record.text.value_or(QString()), record.sourceAppId, this);
    case ClipRecordType::richText:
        return new ClipRecordDetailRichTextContent(record, this);
    case ClipRecordType::link:
        return new ClipRecordDetailLinkContent(ClipRecordDetailURLResolver::webURL(record.text), this);
    case ClipRecordType::image:
        return new ClipRecordDetailImageContent(record, this);
    case ClipRecordType::files: {
        const QList<FileRecord> files = sortedFiles(record);
        // Exactly one file gets the single view; an empty list goes to the view for several.
        if (files.size() == 1) {
            return new ClipRecordDetailSingleFileContent(files.first(), this);
        }
        return new ClipRecordDetailMultipleFilesContent(files, this);
    }
    case ClipRecordType::video: {
        const QList<FileRecord> files = sortedFiles(record);
        if (files.isEmpty()) {
            return new ClipRecordDetailPlaceholder(QStringLiteral("film"),
                                                   L10n::shared().text(QStringLiteral("card.no_files")), this);
        }
        auto* video = new ClipRecordDetailVideoContent(files.first(), displayedVideoMetadata(), this);
        // A new attempt to open clears the warning left by a failed one.
        connect(video, &ClipRecordDetailVideoContent::openRequested, layout_, [this] { layout_->setWarning(QString()); });
        connect(video, &ClipRecordDetailVideoContent::openFailed, layout_, &ClipRecordDetailPopoverLayout::setWarning);
        videoContent_ = video;
        return video;
    }
    case ClipRecordType::color:
        return new ClipRecordDetailColorContent(record, this);
    }
    // Reached only by a value outside the enumeration, so the layout gets a widget in any case.
    return new QWidget(this);
}

// Parts come first, as making them settles whether a count runs and which footer row is known so
// far.
void ClipRecordDetailPopoverView::showRecord(const ClipRecord& record, bool forceContent) {
    const Parts parts = partsFor(record);
    footerRows_ = parts.footerRows;
    layout_->setHeader(record, spaces_);
    layout_->setFooter(parts.footerRows, parts.action);
    const QStringList key = contentKey(record);
    if (forceContent || key != shownContentKey_ || !layout_->content()) {
        shownContentKey_ = key;
        layout_->setContent(makeContent(record));
    } else if (videoContent_ && record.type == ClipRecordType::video) {
        // Same key, so the widget stays and takes over covers and metadata, which the key leaves
        // out on purpose.
        const QList<FileRecord> files = sortedFiles(record);
        if (!files.isEmpty()) {
            videoContent_->update(files.first(), displayedVideoMetadata());
        }
    }
}

void ClipRecordDetailPopoverView::reload() {
    // Without this, readRecord would return nothing for want of a store, and the popover would
    // close as if the clip had been deleted.
    if (!recordReader() && !(Services::shared() && Services::shared()->modelContext)) {
        return;  // no store to read from
    }
    const std::optional<ClipRecord> fresh = readRecord(record_.id);
    if (!fresh) {
        // Gone from the store (deleted, erased, swept): the popover closes.
        if (appState_ && appState_->detailPopoverClipRecordID() == record_.id) {
            // Guarded by the id, since the app state may already point to another clip, whose
            // popover must stay open.
            appState_->setDetailPopoverClipRecordID(std::nullopt);
        }
        return;
    }
    // Both lists are taken before record_ is overwritten below. Where first() is compared, the two
    // are known to be equally non-empty, so neither call meets an empty list.
    const QList<FileRecord> before = sortedFiles(record_);
    const QList<FileRecord> after = sortedFiles(*fresh);
    const bool firstFileChanged =
        before.isEmpty() != after.isEmpty() ||
        (!before.isEmpty() && (before.first().id != after.first().id ||
                               before.first().videoMetadata != after.first().videoMetadata));
    record_ = *fresh;
    spaces_ = readSpaces();
    if (record_.type == ClipRecordType::video && firstFileChanged) {
        // While the first file and its stored metadata are unchanged, metadata announced by a
        // message is kept and not set back to the stored one.
        retainFileVideoMetadata();
    }
    showRecord(record_, false);
}
