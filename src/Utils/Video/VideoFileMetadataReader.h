#pragma once

#include "Utils/Video/VideoFileMetadata.h"

#include <QString>

class MediaFile;

// Reads the technical data of a video file in-process; the ffmpeg program's
// probe fills duration, size, frame rate or codec when the libraries leave
// any of them empty. Format and playability never come from the probe.
class VideoFileMetadataReader {
public:
    // `file` may be the already opened file, or null to open it here.
    static VideoFileMetadata load(const QString& filePath, MediaFile* file = nullptr);

    // The display name of a four-character code, least significant byte
    // first as the media libraries store it; none for an empty code.
    static std::optional<QString> codecName(quint32 codecTag);
    static QString fourCharacterCode(quint32 codecTag);
    static std::optional<QString> frameRateText(double rate);
};
