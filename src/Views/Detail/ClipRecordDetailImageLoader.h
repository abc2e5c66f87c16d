#pragma once

#include "Models/ClipRecord.h"

#include <QImage>
#include <QSize>

// Reads the image file of an image clip for the detail popover. Safe to call
// from a worker thread: the popover decodes off the main thread, once per
// opening, scaled down to at most `maximumPixelSize` (aspect kept; an empty
// size keeps the full size). The reader's allocation limit stays in force, so
// a file too large to decode within it gives no image.
namespace ClipRecordDetailImageLoader {
QImage fullResolutionImage(const ClipRecord& record, const QSize& maximumPixelSize = QSize());
}  // namespace ClipRecordDetailImageLoader
