#pragma once

#include "Utils/LruMemoryCache.h"

#include <QImage>
#include <QString>

// File-manager icons of paths, by the file's MIME type through the desktop's
// icon theme (IconThemeFollower)
// (our own document and folder drawings when the theme has none), cached per
// normalised path and integer size.
namespace FileIconProvider {

// The icon of the path at size x size logical pixels; never null.
QImage fileManagerIcon(const QString& path, double size);

// The cache key of a path and size.
QString cacheKey(const QString& path, double size);

LruMemoryCache<QString, QImage>& fileManagerIconCache();

}  // namespace FileIconProvider
