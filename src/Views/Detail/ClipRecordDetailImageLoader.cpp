/*
 * Turns the image path stored in a record into a decoded picture that fits the caller's box. The
 * path is resolved and opened, the target size is set on the reader before anything is decoded,
 * and then the picture is read. A missing path, a file that cannot be opened and a failed read
 * each log a message and give a null image.
 */
#include "Views/Detail/ClipRecordDetailImageLoader.h"

#include "Utils/Text/DataSizeUtils.h"
#include "Utils/FileUtils.h"
#include "Utils/Images/InterruptibleImageReader.h"
#include "Base/Logging.h"

#include <QImageReader>
#include <QLoggingCategory>

PELU_LOGGING_CATEGORY(lcDetailImageLoader, "clip-record-detail-image-loader")

namespace ClipRecordDetailImageLoader {

QImage fullResolutionImage(const ClipRecord& record, const QSize& maximumPixelSize,
                           InterruptibleDevice::StopFlag stop) {
    const QString id = record.idText();
    if (!record.imageFilePath || record.imageFilePath->isEmpty()) {
        qCCritical(lcDetailImageLoader).noquote() << "❌ 图片详情缺少原图路径: recordID=" + id;
        return {};
    }
    const QString path = FileUtils::storedFileURL(*record.imageFilePath).toLocalFile();
    const std::unique_ptr<InterruptibleImageReader> image = InterruptibleImageReader::forFile(path, std::move(stop));
    if (!image) {
        qCCritical(lcDetailImageLoader).noquote()
            << "❌ 图片详情原图文件不存在或不是普通文件: recordID=" + id + ", path=" + path;
        return {};
    }
    QImageReader& reader = image->reader();
    reader.setAutoTransform(true);
    // This is the size before rotation. It is invalid when the format cannot tell it in advance,
    // and then no scaling is requested.
    QSize size = reader.size();
    if (size.isValid() && maximumPixelSize.isValid() && !maximumPixelSize.isEmpty() &&
        (size.width() > maximumPixelSize.width() || size.height() > maximumPixelSize.height())) {
        // EXIF rotation swaps the sides after scaling; fit the swapped box then.
        QSize box = maximumPixelSize;
        // The 270 degree and the mirrored quarter turns contain this bit too. A 4000 x 3000 image
        // with a quarter turn and a box of 732 x 470 is fitted into 470 x 732, read at 470 x 352
        // and turned to 352 x 470.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
            box.transpose();
        }
        // A very thin image could round to nothing: 10000 x 5 fitted to a width of 732 has height
        // 0, which is raised to 1.
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        // A stopped read also ends in a null image, but it is expected and so is not logged as an
        // error.
        if (image->isStopped()) {
            qCInfo(lcDetailImageLoader).noquote() << "⏹️ 图片详情原图读取已停止: recordID=" + id;
        } else {
            qCCritical(lcDetailImageLoader).noquote()
                << "❌ 图片详情原图解码失败: recordID=" + id + ", path=" + path;
        }
        return {};
    }
    QString fileSize = QStringLiteral("unknown");
    // The file size is only for the log line, so failing to get it must not lose the decoded
    // image.
    try {
        fileSize = DataSizeUtils::formatBytesToReadableSize(FileUtils::fileSizeBytes(QUrl::fromLocalFile(path)));
    } catch (const std::exception&) {
    }
    if (!size.isValid()) {
        size = decoded.size();
    }
    qCDebug(lcDetailImageLoader).noquote() << "🖼️ 图片详情原图读取成功: recordID=" + id + ", path=" + path +
                                                  ", fileSize=" + fileSize + ", imageSize=" +
                                                  QString::number(size.width()) + "x" + QString::number(size.height());
    return decoded;
}

}  // namespace ClipRecordDetailImageLoader
