#pragma once

#include "Models/ClipRecord.h"
#include "Utils/InterruptibleDevice.h"

#include <QImage>
#include <QSize>

// Reads the image file of an image clip for the detail popover. Safe to call
// from a worker thread: the popover decodes off the main thread, once per
// opening, scaled down to at most `maximumPixelSize` (aspect kept; an empty
// size keeps the full size). The reader's allocation limit stays in force, so
// a file too large to decode within it gives no image. Only a regular file is
// read, and the reading ends with no image once `stop` is set or the process
// ends.
namespace ClipRecordDetailImageLoader {
QImage fullResolutionImage(const ClipRecord& record, const QSize& maximumPixelSize = QSize(),
                           InterruptibleDevice::StopFlag stop = {});
}  // namespace ClipRecordDetailImageLoader
