/*
 * Fills its area with one child over black: an inline player for a playable video, or a clickable
 * poster otherwise. rebuildBody() picks and creates the child; update() calls it again only when
 * the file or its playability changes, and otherwise refreshes the existing child. Cover data
 * arrives from the thumbnail cache or later by notification, and is kept here so that a poster
 * built afterwards can use it.
 */
#include "Views/Detail/ClipRecordDetailVideoContent.h"

#include "Platform/Media/MediaComponents.h"
#include "Platform/Media/MediaModule.h"
#include "Utils/FileUtils.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Notifications/Notifications.h"
#include "Utils/Video/VideoThumbnailCache.h"
#include "Views/Detail/ClipRecordDetailAction.h"
#include "Views/Detail/ClipRecordDetailVideoPoster.h"
#include "Views/Detail/ClipRecordDetailWorkspace.h"

#include <QPainter>

ClipRecordDetailVideoContent::ClipRecordDetailVideoContent(const FileRecord& file,
                                                           const std::optional<VideoFileMetadata>& metadata,
                                                           QWidget* parent)
    : QWidget(parent), file_(file), metadata_(metadata),
      thumbnailData_(VideoThumbnailCache::thumbnail(file.id, file.videoThumbnail)),
      fileURL_(FileUtils::storedFileURL(file.path)) {
    setObjectName(QStringLiteral("ClipRecordDetailVideoContent"));
    thumbnailObserver_ = Notifications::observe<Notifications::VideoThumbnailUpdated>(
        this, [this](const Notifications::VideoThumbnailUpdated& message) {
            // Messages about other files are skipped, and one without a thumbnail leaves the
            // present cover in place.
            if (message.fileID != file_.id || !message.thumbnail) {
                return;
            }
            thumbnailData_ = message.thumbnail;
            // While the player is shown there is no poster; the cover then just waits in
            // thumbnailData_.
            if (poster_) {
                poster_->setThumbnailData(thumbnailData_);
            }
        });
    rebuildBody();
}

QString ClipRecordDetailVideoContent::openInDefaultAppLabel() const {
    L10n& l10n = L10n::shared();
    return l10n.text(QStringLiteral("card.detail.open_in_app"),
                     ClipRecordDetailWorkspace::defaultAppName(fileURL_, l10n.text(QStringLiteral("card.detail.player_app"))));
}

void ClipRecordDetailVideoContent::update(const FileRecord& file, const std::optional<VideoFileMetadata>& metadata) {
    const bool newFile = file.id != file_.id;
    const bool coverChanged = file.videoThumbnail != file_.videoThumbnail;
    // Both comparisons above need the old record, so it is replaced only after them.
    file_ = file;
    if (newFile) {
        fileURL_ = FileUtils::storedFileURL(file.path);
        thumbnailData_ = VideoThumbnailCache::thumbnail(file.id, file.videoThumbnail);
    } else if (coverChanged) {
        // If the cache has nothing for the changed cover, the old one stays rather than leaving
        // the poster empty.
        if (auto cover = VideoThumbnailCache::thumbnail(file.id, file.videoThumbnail)) {
            thumbnailData_ = cover;
        }
    }
    // Missing metadata counts as not playable, so metadata arriving with isPlayable set swaps the
    // poster for the player.
    const bool wasPlayable = metadata_ && metadata_->isPlayable;
    const bool playable = metadata && metadata->isPlayable;
    metadata_ = metadata;
    if (newFile || wasPlayable != playable) {
        rebuildBody();
    } else if (player_) {
        if (MediaComponents* media = MediaModule::components()) {
            media->setVideoPlayerSource(player_, fileURL_);
        }
    } else if (poster_) {
        poster_->setThumbnailData(thumbnailData_);
    }
}

// Removes the old child and leaves either player_ or poster_ set. Both pointers are cleared as
// their widgets are deleted, since the other methods take a non-null pointer as a live child.
void ClipRecordDetailVideoContent::rebuildBody() {
    delete player_;
    player_ = nullptr;
    delete poster_;
    poster_ = nullptr;
    // Without the media module a playable file shows its cover.
    MediaComponents* media = metadata_ && metadata_->isPlayable ? MediaModule::components() : nullptr;
    if (media) {
        player_ = media->createVideoPlayerView(fileURL_, this);
        player_->setGeometry(rect());
        // A child added to a parent that is already visible stays hidden until it is shown.
        player_->show();
    } else {
        poster_ = new ClipRecordDetailVideoPoster(thumbnailData_, this);
        poster_->setAccessibleName(openInDefaultAppLabel());
        poster_->setToolTip(poster_->accessibleName());
        connect(poster_, &ClipRecordDetailVideoPoster::clicked, this,
                [this] {
                    // Sent before the attempt, so that a listener clearing an old warning does not
                    // clear the one openFailed may bring.
                    Q_EMIT openRequested();
                    const ClipRecordDetailWorkspace::OpenResult result = ClipRecordDetailWorkspace::open(fileURL_);
                    if (result != ClipRecordDetailWorkspace::OpenResult::opened) {
                        Q_EMIT openFailed(ClipRecordDetailAction::openWarning(result));
                    }
                });
        poster_->setGeometry(rect());
        poster_->show();
    }
}

// Neither child is in a layout, so its geometry has to follow the size by hand.
void ClipRecordDetailVideoContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (player_) {
        player_->setGeometry(rect());
    }
    if (poster_) {
        poster_->setGeometry(rect());
    }
}

void ClipRecordDetailVideoContent::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
}
