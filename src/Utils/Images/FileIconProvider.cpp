/*
 * Picks a theme icon by MIME type and returns it as an image of the requested logical size.
 * fileManagerIcon() resolves the type, builds the key from it and checks the cache; on a miss it
 * tries the type's icon name, then its generic name, then a built-in symbol. IconThemeFollower
 * empties the shared cache when the theme changes.
 */
#include "Utils/Images/FileIconProvider.h"

#include "Base/Logging.h"
#include "Utils/Images/IconThemeFollower.h"
#include "Utils/Images/ImageCacheCost.h"
#include "Utils/Images/LookedFileTypes.h"
#include "Utils/Images/SymbolImages.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

#include <cmath>

namespace FileIconProvider {

namespace {
PELU_LOGGING_CATEGORY(lcFileIcons, "icon-theme")

// The icon of that name in the desktop's theme; a null icon where there is
// none, or where a file the loader would open is not a regular file.
QIcon themeIcon(const QString& name) {
    if (const QString irregular = IconThemeFollower::irregularIconFile(name); !irregular.isEmpty()) {
        qCWarning(lcFileIcons).noquote() << "⚠️ 不读取图标 " + name + ": " + irregular;
        return {};
    }
    return QIcon::fromTheme(name);
}

// Fractions are cut off (48.9 gives 48); NaN, infinity and sizes of zero or less give 0. The cap
// comes before the cast because converting a double outside int's range is undefined.
int integerSize(double size) {
    if (!std::isfinite(size) || size <= 0) {
        return 0;
    }
    return size >= 4096 ? 4096 : int(size);
}

}  // namespace

LruMemoryCache<QString, QImage>& fileManagerIconCache() {
    static LruMemoryCache<QString, QImage> cache(256, 33554432);
    return cache;
}

QString cacheKey(const QString& path, double size, const QString& mimeName) {
    // Stored paths are canonical already: their text alone, never a look.
    QString key = QDir::cleanPath(path) + u'#' + QString::number(integerSize(size));
    if (!mimeName.isEmpty()) {
        key += u'#' + mimeName;
    }
    return key;
}

QImage fileManagerIcon(const QString& path, double size, bool storedDirectory) {
    const QMimeType mime = LookedFileTypes::type(path, storedDirectory);
    // The type is part of the key, so an icon drawn from the stored facts is not reused once a
    // look gives another type.
    const QString key = cacheKey(path, size, mime.name());
    if (auto cached = fileManagerIconCache().object(key)) {
        return *cached;
    }
    const int points = std::max(1, integerSize(size));
    IconThemeFollower::start();
    QIcon icon = themeIcon(mime.iconName());
    if (icon.isNull()) {
        icon = themeIcon(mime.genericIconName());
    }
    const qreal ratio = qGuiApp ? std::max<qreal>(1.0, qGuiApp->devicePixelRatio()) : 1.0;
    QImage image;
    if (!icon.isNull()) {
        // 48 points at a ratio of 1.25 need 60 pixels. The pixmap may come back in another size,
        // hence the scaling.
        const int pixels = int(std::ceil(points * ratio));
        image = icon.pixmap(pixels, pixels).toImage().scaled(pixels, pixels, Qt::KeepAspectRatio,
                                                              Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
    }
    if (image.isNull()) {
        const bool folder = mime.name() == u"inode/directory";
        image = SymbolImages::image(folder ? QStringLiteral("folder") : QStringLiteral("doc"), points);
    }
    fileManagerIconCache().insert(key, image, ImageCacheCost::decodedBytes(image));
    return image;
}

}  // namespace FileIconProvider
