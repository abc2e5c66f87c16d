/*
 * Decides whether a path names a video and produces its cover and metadata. A static table ties
 * type identifiers and extensions to the demuxer each one needs, and the supported sets are
 * derived from it by asking the media components. makeThumbnail() hands the opened file to both
 * the metadata reader and the in-process cover steps, then tries one cover source after another
 * and stops at the first that delivers.
 */
#include "Utils/Video/VideoThumbnailGenerator.h"

#include "Platform/Media/MediaComponents.h"
#include "Platform/Media/MediaModule.h"
#include "Utils/Video/FFmpegToolRunner.h"
#include "Utils/Video/MediaFile.h"
#include "Utils/Images/ThumbnailDataFactory.h"
#include "Utils/Video/VideoFileMetadataReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cmath>


namespace {

constexpr int kCoverWidth = 456;
constexpr int kCoverHeight = 256;

// One file type. Several rows can hang on the same demuxer: without "mov", the QuickTime, MP4, M4V
// and 3GPP rows all drop out of the supported sets.
struct TypeRow {
    const char* identifier;
    QList<const char*> extensions;
    const char* demuxer;  // the demuxer that must exist; null: never supported
};

const QList<TypeRow>& typeRows() {
    static const QList<TypeRow> rows{
        {"com.apple.quicktime-movie", {"mov", "qt"}, "mov"},
        {"public.mpeg-4", {"mp4"}, "mov"},
        {"com.apple.m4v-video", {"m4v"}, "mov"},
        {"public.mpeg", {"mpeg", "mpg", "mpe", "m1v", "mpv"}, "mpeg"},
        {"public.mpeg-2-video", {"m2v", "mpv2"}, "mpegvideo"},
        {"public.mpeg-2-transport-stream", {"ts", "mts", "m2t", "m2ts"}, "mpegts"},
        {"public.avi", {"avi"}, "avi"},
        {"public.dv-movie", {"dv", "dif"}, "dv"},
        {"public.3gpp", {"3gp", "3gpp", "sdv"}, "mov"},
        {"public.3gpp2", {"3g2", "3gp2"}, "mov"},
        // Playlists name other files or addresses; they are never treated as videos.
        {"public.m3u-playlist", {"m3u", "m3u8"}, nullptr},
        {"com.apple.immersive-video", {"aivu"}, nullptr},
    };
    return rows;
}

std::optional<QByteArray> coverFromImage(const QImage& image) {
    return ThumbnailDataFactory::videoCoverData(image);
}

std::optional<QByteArray> coverFromBytes(const QByteArray& bytes) {
    return ThumbnailDataFactory::videoCoverData(bytes);
}

// Returns the first attached picture that can be turned into a cover; pictures that fail are
// passed over.
std::optional<QByteArray> embeddedArtwork(MediaFile& file) {
    for (const QByteArray& picture : file.attachedPictures()) {
        if (auto cover = coverFromBytes(picture)) {
            return cover;
        }
    }
    return std::nullopt;
}

// The first time that yields an image ends the search. Its conversion result is returned as it is,
// and an absent one sends makeThumbnail() on to the ffmpeg program.
std::optional<QByteArray> firstUsableFrame(MediaFile& file) {
    for (const double seconds : VideoThumbnailGenerator::frameCandidateTimes(file.duration())) {
        if (const auto image = file.frameImage(seconds, QSize(kCoverWidth, kCoverHeight))) {
            return coverFromImage(*image);
        }
    }
    return std::nullopt;
}

}  // namespace

// AVI is listed under two MIME names. An unknown name gives an empty string, which
// canGenerateThumbnail() takes as no match.
QString VideoThumbnailGenerator::typeIdentifierForMimeType(const QString& mimeType) {
    static const QHash<QString, QString> table{
        {QStringLiteral("video/quicktime"), QStringLiteral("com.apple.quicktime-movie")},
        {QStringLiteral("video/mp4"), QStringLiteral("public.mpeg-4")},
        {QStringLiteral("video/x-m4v"), QStringLiteral("com.apple.m4v-video")},
        {QStringLiteral("video/mpeg"), QStringLiteral("public.mpeg")},
        {QStringLiteral("video/mp2t"), QStringLiteral("public.mpeg-2-transport-stream")},
        {QStringLiteral("video/x-msvideo"), QStringLiteral("public.avi")},
        {QStringLiteral("video/vnd.avi"), QStringLiteral("public.avi")},
        {QStringLiteral("video/dv"), QStringLiteral("public.dv-movie")},
        {QStringLiteral("video/3gpp"), QStringLiteral("public.3gpp")},
        {QStringLiteral("video/3gpp2"), QStringLiteral("public.3gpp2")},
        {QStringLiteral("audio/x-mpegurl"), QStringLiteral("public.m3u-playlist")},
        {QStringLiteral("application/vnd.apple.mpegurl"), QStringLiteral("public.m3u-playlist")},
    };
    return table.value(mimeType);
}

QSet<QString> VideoThumbnailGenerator::supportedVideoFileTypeIdentifiers() {
    // The lambda runs on the first call and later calls reuse its set. If there are no media
    // components at that moment, the set is empty and stays empty for the life of the process.
    static const QSet<QString> identifiers = [] {
        QSet<QString> set;
        MediaComponents* media = MediaModule::components();
        for (const TypeRow& row : typeRows()) {
            // The null tests come first, so rows without a demuxer, such as playlists, never reach
            // hasDemuxer().
            if (row.demuxer && media && media->hasDemuxer(row.demuxer)) {
                set.insert(QString::fromLatin1(row.identifier));
            }
        }
        return set;
    }();
    return identifiers;
}

// Derived from the identifier set, so an extension is listed exactly when its row's demuxer was
// found. If "avi" were the only demuxer present, the result would be just "avi".
QSet<QString> VideoThumbnailGenerator::supportedVideoFileExtensions() {
    static const QSet<QString> extensions = [] {
        const QSet<QString> identifiers = supportedVideoFileTypeIdentifiers();
        QSet<QString> set;
        for (const TypeRow& row : typeRows()) {
            if (identifiers.contains(QString::fromLatin1(row.identifier))) {
                for (const char* extension : row.extensions) {
                    set.insert(QString::fromLatin1(extension));
                }
            }
        }
        return set;
    }();
    return extensions;
}

QSet<QString> VideoThumbnailGenerator::quickLookFallbackVideoFileExtensions() {
    return {QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("flv"), QStringLiteral("ogv")};
}

bool VideoThumbnailGenerator::canGenerateThumbnail(const QString& filePath) {
    const QString extension = QFileInfo(filePath).suffix().toLower();
    if (extension == QLatin1String("m3u") || extension == QLatin1String("m3u8")) {
        return false;
    }
    // Accepted without asking for a demuxer, so "clip.mkv" passes even when there are no media
    // components.
    if (quickLookFallbackVideoFileExtensions().contains(extension)) {
        return true;
    }
    // The media libraries are asked (and loaded) only for a file whose type
    // or extension names a video at all.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(filePath, QMimeDatabase::MatchExtension);
    // The database's main name for a type may be missing from the mapping while one of its aliases
    // is there, so both are tried.
    QStringList names{mime.name()};
    names += mime.aliases();
    for (const QString& name : names) {
        const QString identifier = typeIdentifierForMimeType(name);
        if (!identifier.isEmpty() && supportedVideoFileTypeIdentifiers().contains(identifier)) {
            return true;
        }
    }
    // A second chance for files whose MIME type is not mapped. The table scan must stay on the
    // left of the && below, so that an unrelated extension does not cause the supported sets to be
    // built.
    const bool knownExtension = std::any_of(typeRows().cbegin(), typeRows().cend(), [&](const TypeRow& row) {
        return std::any_of(row.extensions.cbegin(), row.extensions.cend(),
                           [&](const char* known) { return extension == QLatin1String(known); });
    });
    return knownExtension && supportedVideoFileExtensions().contains(extension);
}

// A missing, non-finite or short duration gives just 0 and 0.1. Above one second, 1.0 and 5 % of
// the length follow: 60 s gives 0, 0.1, 1, 3. The times need not rise: 10 s gives 0, 0.1, 1, 0.5.
QList<double> VideoThumbnailGenerator::frameCandidateTimes(std::optional<double> duration) {
    QList<double> times{0.0, 0.1};
    if (duration && std::isfinite(*duration) && *duration > 1.0) {
        times << std::min(*duration, 1.0) << *duration * 0.05;
    }
    return times;
}

std::optional<QByteArray> VideoThumbnailGenerator::desktopThumbnailData(const QString& filePath) {
    const QFileInfo info(filePath);
    if (!info.isFile()) {
        return std::nullopt;
    }
    QString cacheRoot = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cacheRoot.isEmpty()) {
        cacheRoot = QDir::homePath() + QStringLiteral("/.cache");
    }
    // In the freedesktop thumbnail scheme a picture is named by the MD5 of the file's encoded URI.
    // The absolute path must therefore be encoded just as the program that wrote the picture did
    // it, or the name will not match.
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + ".png";
    const QString mtime = QString::number(info.lastModified().toSecsSinceEpoch());
    // The smallest size, "normal", comes last, since it has the least detail for a cover.
    for (const char* size : {"large", "x-large", "xx-large", "normal"}) {
        const QString path = cacheRoot + QStringLiteral("/thumbnails/") + QLatin1String(size) + QLatin1Char('/') + name;
        if (!QFileInfo::exists(path)) {
            continue;
        }
        QImageReader reader(path, "png");
        // The times are compared as text in whole seconds. A picture with no recorded time is
        // accepted, because there is nothing to compare.
        const QString recorded = reader.text(QStringLiteral("Thumb::MTime"));
        if (!recorded.isEmpty() && recorded != mtime) {
            continue;  // the file changed since this picture was made
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            continue;
        }
        if (auto cover = coverFromImage(image)) {
            return cover;
        }
    }
    return std::nullopt;
}

VideoThumbnailGenerator::Result VideoThumbnailGenerator::makeThumbnail(const QString& filePath) {
    Result result;
    std::unique_ptr<MediaFile> file = MediaFile::open(filePath);
    // Done before the cover steps, so the metadata is filled in on each return below. A null file
    // makes load() try to open the path itself.
    result.metadata = VideoFileMetadataReader::load(filePath, file.get());
    if (file) {
        if (auto artwork = embeddedArtwork(*file)) {
            result.data = artwork;
            return result;
        }
        if (auto frame = firstUsableFrame(*file)) {
            result.data = frame;
            return result;
        }
    }
    if (auto tool = FFmpegToolRunner::makeFrameThumbnailData(filePath, QSizeF(kCoverWidth, kCoverHeight))) {
        auto cover = coverFromBytes(*tool);
        // If the tool's bytes cannot be turned into a cover, they are kept unchanged rather than
        // moving on to the desktop cache.
        result.data = cover ? cover : tool;
        return result;
    }
    // This last source may find nothing either; data is then absent while the metadata is still
    // returned.
    result.data = desktopThumbnailData(filePath);
    return result;
}
