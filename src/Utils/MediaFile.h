#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

struct AVFormatContext;
struct AVStream;

// One local media file opened in-process with FFmpeg's libraries. Only local
// files are opened ("file:" protocol only), playlist files are refused, and so
// are container formats that would make the library open further files or
// network addresses (HLS, DASH, concat lists and the like).
class MediaFile {
public:
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // A regular local file that is not a playlist.
    static bool isOpenableLocalFile(const QString& filePath);
    // Also judged by content: a local file whose container is one we open.
    static bool isSafeInput(const QString& filePath);
    static std::unique_ptr<MediaFile> open(const QString& filePath);
    // Cover pictures and attachment bytes of the file, in stream order.
    static QList<QByteArray> attachments(const QString& filePath);

    QString formatName() const;
    // Seconds; none unless positive and finite.
    std::optional<double> duration() const;
    bool hasVideoStream() const { return videoStream_ != nullptr; }
    // Pixel size of the first real video stream after its display rotation.
    std::optional<QSize> displaySize() const;
    std::optional<double> nominalFrameRate() const;
    // The stream's four-character code (0 when the container has none) and codec name.
    quint32 codecTag() const;
    QString codecName() const;
    // Whether this build can decode the first real video stream.
    bool hasDecoder() const;
    // Embedded cover pictures (attached pictures), in stream order.
    QList<QByteArray> attachedPictures() const;
    QList<QByteArray> attachmentData() const;
    // The first frame decoded at or after the nearest key frame before the
    // time, upright, scaled to fit the box (never enlarged). None on failure.
    std::optional<QImage> frameImage(double seconds, const QSize& maximumSize);

private:
    MediaFile() = default;
    AVFormatContext* context_ = nullptr;
    AVStream* videoStream_ = nullptr;
    double rotationDegrees_ = 0;  // clockwise turn that makes the picture upright
};
