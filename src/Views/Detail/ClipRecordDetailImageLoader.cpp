#include "Views/Detail/ClipRecordDetailImageLoader.h"

#include "Utils/Text/DataSizeUtils.h"
#include "Utils/FileUtils.h"
#include "Utils/Logging.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

PELU_LOGGING_CATEGORY(lcDetailImageLoader, "clip-record-detail-image-loader")

namespace ClipRecordDetailImageLoader {

QImage fullResolutionImage(const ClipRecord& record, const QSize& maximumPixelSize) {
    const QString id = record.idText();
    if (!record.imageFilePath || record.imageFilePath->isEmpty()) {
        qCCritical(lcDetailImageLoader).noquote() << "❌ 图片详情缺少原图路径: recordID=" + id;
        return {};
    }
    const QString path = FileUtils::normalizedFileURL(*record.imageFilePath).toLocalFile();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        qCCritical(lcDetailImageLoader).noquote()
            << "❌ 图片详情原图文件不存在或不是普通文件: recordID=" + id + ", path=" + path;
        return {};
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid() && maximumPixelSize.isValid() && !maximumPixelSize.isEmpty() &&
        (size.width() > maximumPixelSize.width() || size.height() > maximumPixelSize.height())) {
        // EXIF rotation swaps the sides after scaling; fit the swapped box then.
        QSize box = maximumPixelSize;
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
            box.transpose();
        }
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        qCCritical(lcDetailImageLoader).noquote()
            << "❌ 图片详情原图解码失败: recordID=" + id + ", path=" + path;
        return {};
    }
    QString fileSize = QStringLiteral("unknown");
    try {
        fileSize = DataSizeUtils::formatBytesToReadableSize(FileUtils::fileSizeBytes(QUrl::fromLocalFile(path)));
    } catch (const std::exception&) {
    }
    if (!size.isValid()) {
        size = image.size();
    }
    qCDebug(lcDetailImageLoader).noquote() << "🖼️ 图片详情原图读取成功: recordID=" + id + ", path=" + path +
                                                  ", fileSize=" + fileSize + ", imageSize=" +
                                                  QString::number(size.width()) + "x" + QString::number(size.height());
    return image;
}

}  // namespace ClipRecordDetailImageLoader
