#pragma once

#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <memory>

class MediaFile;
class QWidget;

// What FFmpeg's libraries and Qt Multimedia do for us. They live in a module
// of their own that is loaded on first use (see MediaModule), so a process
// that never meets a video never maps the codec libraries.
class MediaComponents {
public:
    virtual ~MediaComponents() = default;

    // See MediaFile.
    virtual std::unique_ptr<MediaFile> openMediaFile(const QString& filePath) = 0;
    virtual bool isSafeMediaInput(const QString& filePath) = 0;
    // Whether the libraries can read the container with this demuxer name.
    virtual bool hasDemuxer(const char* name) = 0;

    // The detail popover's inline player of a video file (see
    // ClipRecordDetailVideoPlayerView), and a new address for it.
    virtual QWidget* createVideoPlayerView(const QUrl& url, QWidget* parent) = 0;
    virtual void setVideoPlayerSource(QWidget* view, const QUrl& url) = 0;
};

#define PeluMediaComponents_iid "com.bramblewick.pelu.MediaComponents/1"
Q_DECLARE_INTERFACE(MediaComponents, PeluMediaComponents_iid)
