/*
 * Passes the media interface's calls on to the FFmpeg reader and the player widget, so a caller
 * needs neither type.
 */
#include "Platform/Media/MediaProvider.h"

#include "Utils/Video/FFmpegMediaFile.h"
#include "Views/Detail/ClipRecordDetailVideoPlayerView.h"

extern "C" {
#include <libavformat/avformat.h>
}

std::unique_ptr<MediaFile> MediaProvider::openMediaFile(const QString& filePath) {
    return FFmpegMediaFile::open(filePath);
}

bool MediaProvider::isSafeMediaInput(const QString& filePath) { return FFmpegMediaFile::isSafeInput(filePath); }

// Asks the linked libavformat, so the answer depends on how that library was built.
bool MediaProvider::hasDemuxer(const char* name) { return name && av_find_input_format(name) != nullptr; }

QWidget* MediaProvider::createVideoPlayerView(const QUrl& url, QWidget* parent) {
    return new ClipRecordDetailVideoPlayerView(url, parent);
}

void MediaProvider::setVideoPlayerSource(QWidget* view, const QUrl& url) {
    // The cast leaves a null pointer or a widget of another type untouched.
    if (auto* player = qobject_cast<ClipRecordDetailVideoPlayerView*>(view)) {
        player->update(url);
    }
}
