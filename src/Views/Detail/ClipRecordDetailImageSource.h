#pragma once

#include "Models/ClipRecord.h"
#include "Views/Detail/ClipRecordDetailFileReference.h"

#include <QUrl>

#include <optional>

// Whether an image clip keeps a file of its own (outside the application's
// "PasteboardImages" folder) and which.
namespace ClipRecordDetailImageSource {
std::optional<ClipRecordDetailFileReference> originalFileReference(const ClipRecord& record);
// The folder's path, standardised and with links resolved, equals the URL's
// path or is a prefix of it followed by "/".
bool isAppManagedImageURL(const QUrl& url);
}  // namespace ClipRecordDetailImageSource
