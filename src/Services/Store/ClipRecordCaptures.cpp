#include "Services/Store/ClipRecordCaptures.h"

#include "Services/Enrichment/LinkMediaEnrichment.h"
#include "Services/App/TrayNotices.h"
#include "Services/Store/ClipItemLooks.h"
#include "Storage/Files/ImageFileStorage.h"
#include "Utils/Color/ColorUtils.h"
#include "Utils/FileLooks.h"
#include "Utils/FileUtils.h"
#include "Base/Logging.h"
#include "Utils/Images/InterruptibleImageReader.h"
#include "Utils/Images/ThumbnailDataFactory.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cmath>
#include <memory>

// The clip store's category (ClipRecordStorageService.cpp).
PELU_DECLARE_LOGGING_CATEGORY(lcClipStore)

namespace ClipRecordCaptures {
namespace {

bool isFiniteColor(const SRGBColor& c) {
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) && std::isfinite(c.alpha);
}

// The managed copy of an image's bytes, or none (told to the user).
std::optional<QString> saveImageBytes(const QByteArray& data, const QUuid& id,
                                      const std::optional<ImageFormat>& format) {
    const ImageFileStorage& files = ImageFileStorage::shared();
    QString writeError;
    std::optional<QString> filePath =
        files.saveImageData(data, id, format ? std::optional<QString>(rawValue(*format)) : std::nullopt, &writeError);
    if (!filePath) {
        const QImage decoded = QImage::fromData(data);
        if (!decoded.isNull()) filePath = files.saveImage(decoded, id, &writeError);
    }
    if (!filePath) {
        // A clip without its image would look saved and paste nothing.
        qCCritical(lcClipStore).noquote() << "❌ 图片文件无法写入，不保存此图片:" << writeError;
        TrayNotices::shared().reportWriteFailure(TrayNotices::WriteTarget::file,
                                                 TrayNotices::writeFailureFromErrorText(writeError), writeError);
        return std::nullopt;
    }
    TrayNotices::shared().reportWriteSuccess(TrayNotices::WriteTarget::file);
    return filePath;
}

// The stored form (RGBA) of a text that is a colour notation, or none.
std::optional<QString> colorNotation(const QString& text) {
    const auto parsed = ColorUtils::stringToColor(text);
    if (!parsed || !isFiniteColor(*parsed)) return std::nullopt;
    const QString stored = parsed->toRGBAString();
    if (stored.isEmpty()) return std::nullopt;
    return stored;
}

}  // namespace

ClipRecord newRecord(ClipRecordType type, const ClipRecordSource& source, const QString& text, bool hidden) {
    ClipRecord record = ClipRecord::create(type, hidden);
    record.sourceApp = source.name;
    record.sourceAppId = source.appId;
    record.text = text;
    record.textCount = userPerceivedCharacterCount(text);
    return record;
}

std::optional<QUrl> webAddress(const QString& text) {
    if (!text.startsWith(QLatin1String("http:")) && !text.startsWith(QLatin1String("https:"))) return std::nullopt;
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return url;
}

ClipRecord colorRecord(const ClipRecordSource& source, const QString& text, const QString& color,
                       std::optional<ColorFormat> colorFormat) {
    ClipRecord record = newRecord(ClipRecordType::color, source, text, false);
    record.color = color;
    record.colorFormat = colorFormat;
    return record;
}

CapturedText capturedText(const ClipRecordSource& source, const QString& text, const std::optional<QString>& richText,
                          std::optional<RichTextFormat> richTextFormat) {
    if (const auto stored = colorNotation(text)) {
        return {colorRecord(source, text, *stored, ColorUtils::inferredColorFormat(text)), std::nullopt};
    }
    if (const auto url = webAddress(text)) {
        return {newRecord(ClipRecordType::link, source, text, false), url};
    }
    if (richText && richTextFormat) {
        ClipRecord record = newRecord(ClipRecordType::richText, source, text, false);
        record.richText = *richText;
        record.richTextFormat = *richTextFormat;
        return {record, std::nullopt};
    }
    return {newRecord(ClipRecordType::text, source, text, false), std::nullopt};
}

std::optional<PreparedImage> image(const ClipRecordSource& source, const ImageInput& imageInput) {
    // 1. An image reader over the bytes or over the normalised file; only a
    // regular file is opened, so a named pipe or a device never holds the capture.
    QString normalizedPath;
    std::shared_ptr<InterruptibleImageReader> image;
    if (imageInput.isData()) {
        image = InterruptibleImageReader::forData(imageInput.data());
        if (imageInput.data().isEmpty() || !image->reader().canRead()) {
            qCCritical(lcClipStore) << "❌ 无法从图片数据创建图片源";
            return std::nullopt;
        }
    } else {
        // Opened within the bound of a look: a file on a mount that does not
        // answer is not read as an image (the copy is then kept as a file).
        using Opened = std::pair<QString, std::shared_ptr<InterruptibleImageReader>>;
        const QString path = imageInput.filePath();
        const std::optional<Opened> opened =
            FileLooks::within<Opened>(QStringLiteral("copied image opened: ") + path, {path}, ClipItemLooks::bound,
                                      [path] {
                                          const QString normalized = FileUtils::normalizedFilePath(path);
                                          return Opened{normalized, InterruptibleImageReader::forFile(normalized)};
                                      });
        normalizedPath = opened ? opened->first : path;
        if (opened) image = opened->second;
        if (!image || !image->reader().canRead()) {
            qCCritical(lcClipStore).noquote() << "❌ 无法从图片文件创建图片源:" << normalizedPath;
            return std::nullopt;
        }
    }
    QImageReader& reader = image->reader();
    // 2. A source without a frame.
    if (reader.imageCount() == 0 && !reader.size().isValid()) {
        qCCritical(lcClipStore) << "❌ 图片源中没有可解码的图像帧";
        return std::nullopt;
    }

    // 3., 4. The id and the format.
    const QUuid id = QUuid::createUuid();
    const std::optional<ImageFormat> format =
        imageInput.isData() ? imageFormatFromImageData(imageInput.data())
                            : imageFormatFromRaw(QFileInfo(imageInput.filePath()).suffix().toLower());

    // 6. The stored pixel size, as the file holds it (an orientation tag does not swap it).
    const QSize storedSize = reader.size();

    // 5. The card thumbnail, upright: now when it is quick to make, else once
    // the clip is kept, so that copies made meanwhile are not held up.
    std::optional<QByteArray> thumbnail;
    const bool thumbnailLater = !ThumbnailDataFactory::isQuickToDecode(storedSize);
    if (thumbnailLater) {
        if (!ThumbnailDataFactory::fitsAllocationLimit(reader)) {
            qCCritical(lcClipStore).noquote() << QStringLiteral("❌ 图片过大，无法在内存上限内解码: %1x%2")
                                                     .arg(storedSize.width())
                                                     .arg(storedSize.height());
            return std::nullopt;
        }
        qCInfo(lcClipStore).noquote() << QStringLiteral("🖼️ 大图片 %1x%2，卡片缩略图稍后在后台生成")
                                             .arg(storedSize.width())
                                             .arg(storedSize.height());
    } else {
        thumbnail = ThumbnailDataFactory::imageThumbnailData(reader);
        if (!thumbnail) {
            qCCritical(lcClipStore) << "❌ 图片解码器无法生成卡片缩略图";
            return std::nullopt;
        }
    }

    // 7. The file: the user's own file where it lies, or a managed copy of the bytes.
    std::optional<QString> filePath;
    if (imageInput.isFilePath()) {
        filePath = normalizedPath;
    } else {
        filePath = saveImageBytes(imageInput.data(), id, format);
        if (!filePath) return std::nullopt;
    }
    // 8.
    qCInfo(lcClipStore).noquote() << "🖼️ 图片文件路径:" << filePath.value_or(QStringLiteral("(无)"));

    // 9.-12.
    ClipRecord record = ClipRecord::create(ClipRecordType::image);
    record.id = id;
    record.sourceApp = source.name;
    record.sourceAppId = source.appId;
    record.imageThumbnail = thumbnail;
    if (storedSize.isValid()) {
        record.imageWidth = storedSize.width();
        record.imageHeight = storedSize.height();
    }
    record.imageFilePath = filePath;
    record.imageFormat = format;
    return PreparedImage{record, thumbnailLater};
}

std::optional<QByteArray> imageThumbnail(const QString& path) {
    const std::unique_ptr<InterruptibleImageReader> image = InterruptibleImageReader::forFile(path);
    std::optional<QByteArray> thumbnail;
    if (image) thumbnail = ThumbnailDataFactory::imageThumbnailData(image->reader());
    if (!thumbnail) {
        if (image && image->isStopped()) {
            qCInfo(lcClipStore).noquote() << "⏹️ 卡片缩略图的解码已停止:" << path;
        } else {
            qCCritical(lcClipStore).noquote() << "❌ 图片解码器无法生成卡片缩略图:" << path;
        }
    }
    return thumbnail;
}

ClipRecord files(const ClipRecordSource& source, const QList<QUrl>& urls, const LinkMediaEnrichment* media) {
    // 1. One entry per URL: its path becomes a path exactly once, here. Only
    // the entry's status is looked at, within its bound: when the file system
    // does not answer (a mount that hangs), each entry is kept as its text
    // names it, not known to be a folder.
    QList<FileUtils::EntryKind> kinds;
    QStringList paths;
    for (const QUrl& url : urls) paths.append(FileUtils::lexicalFileURL(url).toLocalFile());
    using Looked = QList<std::pair<QString, FileUtils::EntryKind>>;
    const std::optional<Looked> looked = FileLooks::within<Looked>(
        QStringLiteral("copied files made canonical: ") + paths.value(0) +
            (paths.size() > 1 ? QStringLiteral(" and %1 more").arg(paths.size() - 1) : QString()),
        paths, ClipItemLooks::bound, [urls] {
            Looked found;
            for (const QUrl& url : urls) {
                const QString path = FileUtils::normalizedFileURL(url).toLocalFile();
                found.append({path, FileUtils::entryKind(path)});
            }
            return found;
        });
    if (!looked) qCWarning(lcClipStore).noquote() << "⚠️ 文件系统未应答，按路径原样保存:" << paths.join(u' ');
    QList<FileRecord> entries;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const auto [path, kind] = looked ? looked->at(i) : std::pair(paths.at(i), FileUtils::EntryKind::other);
        entries.append(FileRecord(QUuid::createUuid(), path, 0, now, kind == FileUtils::EntryKind::directory));
        kinds.append(kind);
    }

    // 2. A video clip only for one regular file that the video thumbnailer accepts.
    const bool isVideo = entries.size() == 1 && kinds.first() == FileUtils::EntryKind::regularFile && media &&
                         media->canGenerateThumbnail(entries.first().path);

    ClipRecord record = ClipRecord::create(isVideo ? ClipRecordType::video : ClipRecordType::files);
    record.sourceApp = source.name;
    record.sourceAppId = source.appId;
    record.files = entries;
    return record;
}

}  // namespace ClipRecordCaptures
