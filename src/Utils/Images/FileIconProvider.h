#pragma once

#include "Utils/LruMemoryCache.h"

#include <QImage>
#include <QString>

// File-manager icons of a clip's files, by the file's MIME type through the
// desktop's icon theme (IconThemeFollower)
// (our own document and folder drawings when the theme has none), cached per
// stored path, integer size and type. The type is LookedFileTypes': that of
// the stored facts until a look at the file answers, so that no icon waits on
// the file's file system.
namespace FileIconProvider {

// The icon of the file at a stored path, stored as a folder or not, at size x
// size logical pixels; never null.
QImage fileManagerIcon(const QString& path, double size, bool storedDirectory = false);

// The cache key of a path, size and type.
QString cacheKey(const QString& path, double size, const QString& mimeName = QString());

LruMemoryCache<QString, QImage>& fileManagerIconCache();

}  // namespace FileIconProvider
