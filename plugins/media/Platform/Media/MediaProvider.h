#pragma once

#include "Platform/Media/MediaComponents.h"

#include <QObject>

// What the media module provides: files read with FFmpeg's libraries and the
// detail popover's inline player.
class MediaProvider : public QObject, public MediaComponents {
    Q_OBJECT
    Q_INTERFACES(MediaComponents)
public:
    std::unique_ptr<MediaFile> openMediaFile(const QString& filePath) override;
    bool isSafeMediaInput(const QString& filePath) override;
    bool hasDemuxer(const char* name) override;
    QWidget* createVideoPlayerView(const QUrl& url, QWidget* parent) override;
    void setVideoPlayerSource(QWidget* view, const QUrl& url) override;
};
