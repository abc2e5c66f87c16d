#pragma once

#include "Utils/Video/VideoFileMetadata.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

// Runs the ffmpeg program (beside our executable, else on PATH) to probe a
// video file and to take one frame of it. Every run is bounded in time; a run
// past its bound is killed. Files are always passed as local "file:" inputs.
class FFmpegToolRunner {
public:
    struct ProcessOutput {
        int exitStatus = -1;
        QByteArray standardOutput;
        QByteArray standardError;
        bool timedOut = false;
    };

    static constexpr int kRunTimeoutMs = 30'000;

    // Duration, pixel size, frame rate and codec from the tool's probe text.
    static std::optional<VideoFileMetadata> videoMetadata(const QString& filePath);
    // An attached cover of a Matroska/WebM file (read in-process), else one
    // frame scaled to fit the box, as PNG; none when the tool gives nothing.
    static std::optional<QByteArray> makeFrameThumbnailData(const QString& filePath, const QSizeF& maximumSize);

    static std::optional<VideoFileMetadata> metadataFromFFmpegOutput(const QByteArray& output);
    static std::optional<double> durationFromFFmpegOutput(const QByteArray& output);
    static std::optional<QString> displayCodecName(const QString& codec);
    static std::optional<QString> formattedFrameRate(const QString& capture);
    static bool isSupportedArtworkData(const QByteArray& data);

    // The program used; tests may point it elsewhere (an empty text: none).
    static std::optional<QString> toolPath();
    static void setToolPathOverride(const std::optional<QString>& path);
    static void setRunTimeoutOverride(std::optional<int> milliseconds);

    static ProcessOutput run(const QString& executable, const QStringList& arguments,
                             const QString& workingDirectory = QString());
    static QString fileInput(const QString& filePath);
};
