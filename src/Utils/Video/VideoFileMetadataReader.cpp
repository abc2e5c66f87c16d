/*
 * Collects a video's metadata from the file name, the opened media file and the ffmpeg probe, in
 * that order. The probe is asked only if duration, dimensions, frame rate or codec is still
 * absent, and it fills only those gaps. A file that cannot be opened can therefore still get a
 * format and whatever the probe finds. The result is normalized before it is returned.
 */
#include "Utils/Video/VideoFileMetadataReader.h"

#include "Utils/Video/FFmpegToolRunner.h"
#include "Utils/Video/MediaFile.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <cmath>

std::optional<QString> VideoFileMetadataReader::frameRateText(double value) {
    // The nominal rate is a single-precision number: 30000/1001 reads 29.97 fps.
    const float rate = float(value);
    // The check is made on the narrowed value. Narrowing also settles rates that are almost whole:
    // 29.9999999 becomes 30 as a float and reads "30 fps".
    return std::isfinite(rate) ? VideoFileMetadata::frameRateText(double(rate)) : std::nullopt;
}

QString VideoFileMetadataReader::fourCharacterCode(quint32 tag) {
    QString text;
    for (int i = 0; i < 4; ++i) {
        // Takes the bytes from low to high: 0x31637661 gives 0x61, 0x76, 0x63, 0x31, which is
        // "avc1".
        text += QChar(ushort((tag >> (8 * i)) & 0xFF));
    }
    // Padding blanks and NUL characters are dropped, so a zero tag ends up as an empty text and
    // codecName() returns none for it.
    return text.trimmed().remove(QChar(0));
}

std::optional<QString> VideoFileMetadataReader::codecName(quint32 tag) {
    const QString code = fourCharacterCode(tag);
    if (code == QLatin1String("ap4h")) return QStringLiteral("ProRes 4444");
    if (code == QLatin1String("apcn")) return QStringLiteral("ProRes 422");
    if (code == QLatin1String("avc1")) return QStringLiteral("H.264");
    if (code == QLatin1String("mp4v")) return QStringLiteral("MPEG-4");
    if (code == QLatin1String("jpeg")) return QStringLiteral("Motion JPEG");
    if (code == QLatin1String("hvc1")) return QStringLiteral("HEVC");
    if (code.isEmpty()) {
        return std::nullopt;
    }
    // The comparisons above are case-sensitive, so "AVC1" matches none of them and is shown as it
    // stands.
    return code;
}

VideoFileMetadata VideoFileMetadataReader::load(const QString& filePath, MediaFile* given) {
    // Owns a file opened here until the function returns. A file passed in stays with the caller
    // and is only borrowed through the raw pointer.
    std::unique_ptr<MediaFile> opened;
    MediaFile* file = given;
    if (!file) {
        opened = MediaFile::open(filePath);
        file = opened.get();
    }

    VideoFileMetadata metadata;
    const QString suffix = QFileInfo(filePath).suffix();
    if (!suffix.isEmpty()) {
        metadata.format = suffix.toUpper();
    } else {
        // Without a suffix the MIME database decides. No match mode is given, so it may read the
        // file's content as well as its name.
        const QString preferred = QMimeDatabase().mimeTypeForFile(filePath).preferredSuffix();
        if (!preferred.isEmpty()) {
            metadata.format = preferred.toUpper();
        }
    }
    if (file) {
        metadata.duration = file->duration();
        if (const auto size = file->displaySize()) {
            metadata.dimensions = QStringLiteral("%1x%2").arg(size->width()).arg(size->height());
        }
        if (const auto rate = file->nominalFrameRate()) {
            metadata.frameRate = frameRateText(*rate);
        }
        if (file->hasVideoStream()) {
            // A zero tag would yield no name, so the codec's own name is used in that case.
            metadata.codec = file->codecTag() != 0 ? codecName(file->codecTag())
                                                   : FFmpegToolRunner::displayCodecName(file->codecName());
        }
        metadata.isPlayable = file->hasDecoder();
    }

    if (!metadata.duration || !metadata.dimensions || !metadata.frameRate || !metadata.codec) {
        if (const auto probe = FFmpegToolRunner::videoMetadata(filePath)) {
            if (!metadata.duration) metadata.duration = probe->duration;
            if (!metadata.dimensions) metadata.dimensions = probe->dimensions;
            if (!metadata.frameRate) metadata.frameRate = probe->frameRate;
            if (!metadata.codec) metadata.codec = probe->codec;
        }
    }
    return metadata.normalized();
}
