#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

// One local media file opened in-process with FFmpeg's libraries (in the
// media module, loaded on first use). Only local files are opened ("file:"
// protocol only), playlist files are refused, and so are container formats
// that would make the library open further files or network addresses (HLS,
// DASH, concat lists and the like). Without the media module nothing opens.
class MediaFile {
public:
    virtual ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // A regular local file that is not a playlist.
    static bool isOpenableLocalFile(const QString& filePath);
    // Also judged by content: a local file whose container is one we open.
    static bool isSafeInput(const QString& filePath);
    static std::unique_ptr<MediaFile> open(const QString& filePath);
    // Cover pictures and attachment bytes of the file, in stream order.
    static QList<QByteArray> attachments(const QString& filePath);

    virtual QString formatName() const = 0;
    // Seconds; none unless positive and finite.
    virtual std::optional<double> duration() const = 0;
    virtual bool hasVideoStream() const = 0;
    // Pixel size of the first real video stream after its display rotation.
    virtual std::optional<QSize> displaySize() const = 0;
    virtual std::optional<double> nominalFrameRate() const = 0;
    // The stream's four-character code (0 when the container has none) and codec name.
    virtual quint32 codecTag() const = 0;
    virtual QString codecName() const = 0;
    // Whether this build can decode the first real video stream.
    virtual bool hasDecoder() const = 0;
    // Embedded cover pictures (attached pictures), in stream order.
    virtual QList<QByteArray> attachedPictures() const = 0;
    virtual QList<QByteArray> attachmentData() const = 0;
    // The first frame decoded at or after the nearest key frame before the
    // time, upright, scaled to fit the box (never enlarged). None on failure.
    virtual std::optional<QImage> frameImage(double seconds, const QSize& maximumSize) = 0;

protected:
    MediaFile() = default;
};
