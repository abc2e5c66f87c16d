/*
 * Declares the FFmpeg reader behind the MediaFile interface. Objects come from open, which fills
 * the context, the chosen video stream and the rotation that the queries then read.
 */
#pragma once

#include "Utils/Video/MediaFile.h"

#include <memory>

struct AVFormatContext;
struct AVStream;

// A MediaFile read with FFmpeg's libraries.
class FFmpegMediaFile : public MediaFile {
public:
    ~FFmpegMediaFile() override;

    static bool isSafeInput(const QString& filePath);
    static std::unique_ptr<FFmpegMediaFile> open(const QString& filePath);

    QString formatName() const override;
    std::optional<double> duration() const override;
    bool hasVideoStream() const override { return videoStream_ != nullptr; }
    std::optional<QSize> displaySize() const override;
    std::optional<double> nominalFrameRate() const override;
    quint32 codecTag() const override;
    QString codecName() const override;
    bool hasDecoder() const override;
    QList<QByteArray> attachedPictures() const override;
    QList<QByteArray> attachmentData() const override;
    std::optional<QImage> frameImage(double seconds, const QSize& maximumSize) override;

private:
    FFmpegMediaFile() = default;
    // Owned, and closed by the destructor; the queries rely on open having set it.
    AVFormatContext* context_ = nullptr;
    // Points into context_ and is valid as long as it; null when there is no video besides cover
    // art.
    AVStream* videoStream_ = nullptr;
    double rotationDegrees_ = 0;  // clockwise turn that makes the picture upright
};
