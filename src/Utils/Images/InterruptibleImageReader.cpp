/*
 * Builds an image reader on top of a stoppable device, over an opened file or over bytes in
 * memory. Both factories hand their source to the constructor, which owns the device and lets the
 * reader borrow it.
 */
#include "Utils/Images/InterruptibleImageReader.h"

#include "Utils/FileUtils.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

std::unique_ptr<InterruptibleImageReader> InterruptibleImageReader::forFile(const QString& path,
                                                                            InterruptibleDevice::StopFlag stop) {
    std::unique_ptr<QFile> file = FileUtils::openRegularFile(path);
    if (!file) {
        return nullptr;
    }
    // Lower case matches the names Qt lists as supported: "Photo.PNG" gives "png".
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    return std::unique_ptr<InterruptibleImageReader>(
        new InterruptibleImageReader(std::move(file), std::move(stop), suffix));
}

std::unique_ptr<InterruptibleImageReader> InterruptibleImageReader::forData(const QByteArray& bytes,
                                                                            InterruptibleDevice::StopFlag stop) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    // With an empty suffix the constructor skips the second attempt, so bytes are judged by
    // content alone.
    return std::unique_ptr<InterruptibleImageReader>(
        new InterruptibleImageReader(std::move(buffer), std::move(stop), QByteArray()));
}

InterruptibleImageReader::InterruptibleImageReader(std::unique_ptr<QIODevice> source,
                                                   InterruptibleDevice::StopFlag stop, const QByteArray& suffix)
    : device_(std::make_unique<InterruptibleDevice>(std::move(source), std::move(stop))),
      reader_(std::make_unique<QImageReader>(device_.get())) {
    // A reader over a file name tries the suffix's format as well; over a
    // device only the content is looked at.
    if (!suffix.isEmpty() && !reader_->canRead() && !device_->isStopped() &&
        QImageReader::supportedImageFormats().contains(suffix)) {
        // The old reader goes before its device is rewound, and the new one then starts from the
        // first byte even if the probe moved the position. A stopped device does not get here,
        // since its failed probe says nothing about the format.
        reader_.reset();
        device_->seek(0);
        reader_ = std::make_unique<QImageReader>(device_.get(), suffix);
    }
}
