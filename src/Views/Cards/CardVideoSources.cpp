#include "Views/Cards/CardVideoSources.h"

#include <QHash>
#include <QMutex>
#include <QUuid>

#include <cmath>

namespace CardVideoSources {

namespace {

QMutex cacheLock;
QHash<QUuid, QByteArray>& thumbnailCache() {
    static QHash<QUuid, QByteArray> cache;
    return cache;
}
QHash<QUuid, VideoFileMetadata>& metadataCache() {
    static QHash<QUuid, VideoFileMetadata> cache;
    return cache;
}

std::optional<QString> field(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<VideoFileMetadata> decode(const QString& text) {
    const QStringList fields = text.split(u'\t');
    if (fields.size() != 6) {
        return std::nullopt;
    }
    VideoFileMetadata metadata;
    if (!fields[0].isEmpty()) {
        bool ok = false;
        const double duration = fields[0].toDouble(&ok);
        if (!ok || !std::isfinite(duration)) return std::nullopt;
        metadata.duration = duration;
    }
    metadata.format = field(fields[1]);
    metadata.dimensions = field(fields[2]);
    metadata.frameRate = field(fields[3]);
    metadata.codec = field(fields[4]);
    metadata.isPlayable = fields[5] == u"1";
    return metadata;
}

}  // namespace

std::optional<QByteArray> thumbnail(const FileRecord& file) {
    QMutexLocker lock(&cacheLock);
    if (file.videoThumbnail) {
        thumbnailCache().insert(file.id, *file.videoThumbnail);
        return file.videoThumbnail;
    }
    const auto found = thumbnailCache().constFind(file.id);
    return found == thumbnailCache().cend() ? std::nullopt : std::optional<QByteArray>(found.value());
}

std::optional<VideoFileMetadata> metadata(const FileRecord& file) {
    QMutexLocker lock(&cacheLock);
    if (file.videoMetadata) {
        if (auto decoded = decode(*file.videoMetadata)) {
            metadataCache().insert(file.id, *decoded);
            return decoded;
        }
    }
    const auto found = metadataCache().constFind(file.id);
    return found == metadataCache().cend() ? std::nullopt : std::optional<VideoFileMetadata>(found.value());
}

QString encoded(const VideoFileMetadata& metadata) {
    const QString duration = metadata.duration ? QString::number(*metadata.duration, 'g', 17) : QString();
    return QStringList{duration,
                       metadata.format.value_or(QString()),
                       metadata.dimensions.value_or(QString()),
                       metadata.frameRate.value_or(QString()),
                       metadata.codec.value_or(QString()),
                       metadata.isPlayable ? QStringLiteral("1") : QStringLiteral("0")}
        .join(u'\t');
}

QString durationText(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) {
        return QStringLiteral("--:--");
    }
    const qint64 s = qint64(std::llround(std::min(*seconds, 1e12)));
    if (s >= 3600) {
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600)
            .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace CardVideoSources
