#pragma once

#include "Models/FileRecord.h"
#include "Utils/Notifications/NotificationObserverToken.h"
#include "Utils/Video/VideoFileMetadata.h"

#include <QByteArray>
#include <QUrl>
#include <QWidget>

#include <optional>

class ClipRecordDetailVideoPoster;

// A video file on black: played inline when its metadata says it is playable,
// else its cover as a button that opens the file in its default player.
class ClipRecordDetailVideoContent : public QWidget {
    Q_OBJECT
public:
    ClipRecordDetailVideoContent(const FileRecord& file, const std::optional<VideoFileMetadata>& metadata,
                                 QWidget* parent = nullptr);

    // A newer record of the same or another file, or new metadata.
    void update(const FileRecord& file, const std::optional<VideoFileMetadata>& metadata);

    // The inline player (from the media module), or null.
    QWidget* playerView() const { return player_; }
    ClipRecordDetailVideoPoster* poster() const { return poster_; }
    const std::optional<QByteArray>& thumbnailData() const { return thumbnailData_; }
    const QUrl& fileURL() const { return fileURL_; }
    QString openInDefaultAppLabel() const;

Q_SIGNALS:
    // The cover was pressed: opening starts (a warning shown before goes).
    void openRequested();
    // No application could open the file; `warning` says so.
    void openFailed(const QString& warning);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildBody();

    FileRecord file_;
    std::optional<VideoFileMetadata> metadata_;
    std::optional<QByteArray> thumbnailData_;
    QUrl fileURL_;
    QWidget* player_ = nullptr;
    ClipRecordDetailVideoPoster* poster_ = nullptr;
    NotificationObserverToken thumbnailObserver_;
};
