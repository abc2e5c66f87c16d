#pragma once

#include "Utils/InterruptibleDevice.h"

#include <QByteArray>
#include <QImageReader>
#include <QString>

#include <memory>

// An image reader over a regular file or over bytes that reads through an
// InterruptibleDevice, so its decoding ends at the next read once stopped.
// A file is opened as FileUtils::openRegularFile opens it (a named pipe, a
// socket or a device is never opened); its suffix names the format when the
// content does not.
class InterruptibleImageReader {
public:
    // None when the path names no regular file that can be opened.
    static std::unique_ptr<InterruptibleImageReader> forFile(const QString& path,
                                                             InterruptibleDevice::StopFlag stop = {});
    static std::unique_ptr<InterruptibleImageReader> forData(const QByteArray& bytes,
                                                             InterruptibleDevice::StopFlag stop = {});

    QImageReader& reader() { return *reader_; }
    bool isStopped() const { return device_->isStopped(); }

private:
    InterruptibleImageReader(std::unique_ptr<QIODevice> source, InterruptibleDevice::StopFlag stop,
                             const QByteArray& suffix);

    std::unique_ptr<InterruptibleDevice> device_;
    std::unique_ptr<QImageReader> reader_;  // after the device: gone first
};
