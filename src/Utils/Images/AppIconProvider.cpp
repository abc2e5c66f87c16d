/*
 * Turns a source identifier into an icon image and remembers both icons and failures. iconFor()
 * asks the icon cache, then the recorded misses, and only then the lookup function, whose result
 * goes into one of the two caches. The default lookup handles the two identifiers that have their
 * own drawing and otherwise goes from a desktop entry to its Icon value, then to a file or the
 * icon theme. A failure at any of these stages comes back as a null image.
 */
#include "Utils/Images/AppIconProvider.h"

#include "Base/BoundedFileRead.h"
#include "Base/Constants.h"
#include "Base/Logging.h"
#include "Platform/Workspace/DesktopEntryIndex.h"
#include "Utils/Assets.h"
#include "Utils/Images/IconThemeFollower.h"
#include "Utils/Images/ImageCacheCost.h"

#include <QBuffer>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace {
PELU_LOGGING_CATEGORY(lcAppIcons, "icon-theme")

constexpr int iconPixelSize = 128;
// Icon files are at most a few megabytes, even large SVGs.
constexpr qint64 largestIconFile = 16 * 1024 * 1024;

// Gives a 128 x 128 image, or a null one when the drawing is not valid. The drawing fills the
// whole square, so one of other proportions is stretched.
QImage renderedSvg(const QString& path) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return {};
    }
    QImage image(iconPixelSize, iconPixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, iconPixelSize, iconPixelSize));
    return image;
}

// The image of an icon file named by its path, at most size x size, its
// proportions kept: read as a regular file only, within the bound.
QImage iconFileImage(const QString& path, int size) {
    const BoundedFileRead::Result file = BoundedFileRead::read(path, largestIconFile);
    if (file.outcome != BoundedFileRead::Outcome::read) {
        if (file.outcome != BoundedFileRead::Outcome::missing) {
            qCWarning(lcAppIcons).noquote() << "⚠️ 图标文件" + BoundedFileRead::describe(file.outcome) + ": " + path;
        }
        return {};
    }
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ||
        path.endsWith(QLatin1String(".svgz"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(file.bytes);
        if (!renderer.isValid()) {
            return {};
        }
        // An SVG is scaled up as well as down: a default size of 48 x 24 with size 128 is drawn at
        // 128 x 64. Without a usable default size it gets the full square.
        QSize drawn = renderer.defaultSize().isEmpty() ? QSize(size, size) : renderer.defaultSize();
        drawn.scale(size, size, Qt::KeepAspectRatio);
        QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), drawn));
        return image;
    }
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // Raster images only shrink: for size 128, 512 x 256 becomes 128 x 64 and 32 x 32 stays. A
    // failed read has no width and passes through as null.
    if (image.width() > size || image.height() > size) {
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

}  // namespace

AppIconProvider& AppIconProvider::shared() {
    static AppIconProvider provider;
    return provider;
}

QImage AppIconProvider::icon(const QString& appId) {
    return shared().iconFor(appId);
}

// Either argument may be left empty to get the default. The two special identifiers are compared
// first, so a desktop entry of the same id cannot replace their images.
AppIconProvider::AppIconProvider(Lookup lookup, Clock clock)
    : m_lookup(lookup ? std::move(lookup) : Lookup([](const QString& id) {
          if (id == QLatin1String(syncedClipboardAppId)) {
              return otherDeviceIcon();
          }
          if (id == Constants::appId()) {
              return ownIcon();
          }
          return desktopEntryIcon(id);
      })),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })) {}

QImage AppIconProvider::iconFor(const QString& appId) {
    if (appId.isEmpty()) {
        return {};
    }
    if (auto cached = m_cache.object(appId)) {
        return *cached;
    }
    const QDateTime now = m_clock();
    if (auto expiresAt = m_missingIconCache.object(appId)) {
        // A miss recorded at 12:00:00 still answers at 12:00:59 and is looked up again from
        // 12:01:00 on.
        if (*expiresAt > now) {
            return {};
        }
        m_missingIconCache.remove(appId);
    }
    const QImage image = m_lookup(appId);
    if (image.isNull()) {
        m_missingIconCache.insert(appId, now.addSecs(missingIconSeconds));
        return {};
    }
    m_missingIconCache.remove(appId);
    m_cache.insert(appId, image, ImageCacheCost::decodedBytes(image));
    return image;
}

void AppIconProvider::removeAll() {
    m_cache.removeAll();
    // A miss under the old theme may be found in the new one, so misses go too.
    m_missingIconCache.removeAll();
}

QImage AppIconProvider::desktopEntryIcon(const QString& appId) {
    using Entry = DesktopEntryIndex::Entry;
    // find() returns pointers into this list, so it has to live until the icon is read.
    const QList<Entry> entries = DesktopEntryIndex::shared().entries();
    // The desktop-file id itself, then the window class, then the last dotted
    // part of the id, each without regard to case.
    auto find = [&](auto matches) -> const Entry* {
        for (const Entry& entry : entries) {
            if (matches(entry)) return &entry;
        }
        return nullptr;
    };
    // Each pass covers the whole list before a looser one starts, so an exact id late in the list
    // beats an earlier one that differs in case.
    const Entry* entry = find([&](const Entry& e) { return e.id == appId; });
    if (!entry) entry = find([&](const Entry& e) { return e.id.compare(appId, Qt::CaseInsensitive) == 0; });
    if (!entry) {
        entry = find([&](const Entry& e) {
            // Entries without a class are skipped, or an empty identifier would match them.
            return !e.startupWMClass.isEmpty() && e.startupWMClass.compare(appId, Qt::CaseInsensitive) == 0;
        });
    }
    if (!entry) {
        entry = find([&](const Entry& e) {
            // org.example.Editor matches editor here, as an id without dots is its own last part.
            return e.id.section(u'.', -1).compare(appId.section(u'.', -1), Qt::CaseInsensitive) == 0;
        });
    }
    return entry ? entryIconImage(entry->icon) : QImage();
}

QImage AppIconProvider::entryIconImage(const QString& iconValue, int size) {
    if (iconValue.isEmpty()) {
        return {};
    }
    if (QDir::isAbsolutePath(iconValue)) {
        return iconFileImage(iconValue, size);
    }
    // The theme and its folders must be set before the name is looked up; off the application's
    // thread this call does nothing.
    IconThemeFollower::start();
    if (const QString irregular = IconThemeFollower::irregularIconFile(iconValue); !irregular.isEmpty()) {
        qCWarning(lcAppIcons).noquote() << "⚠️ 不读取图标 " + iconValue + ": " + irregular;
        return {};
    }
    const QIcon icon = QIcon::fromTheme(iconValue);
    if (icon.isNull()) {
        return {};
    }
    const QImage image = icon.pixmap(size, size).toImage();
    return image.isNull() ? QImage() : image;
}

QImage AppIconProvider::otherDeviceIcon() {
    return renderedSvg(QStringLiteral(":/icons/OtherDeviceIcon.svg"));
}

QImage AppIconProvider::genericIcon() {
    // Drawn once: every card of a clip from a program that is not installed
    // shows it.
    static const QImage icon = renderedSvg(QStringLiteral(":/icons/GenericApplicationIcon.svg"));
    // Not taken from the icon theme, so removeAll() has no need to drop it.
    return icon;
}

QImage AppIconProvider::ownIcon() {
    const QString path = PeluImages(QStringLiteral("AppIcon")).resourcePath();
    return path.isEmpty() ? QImage() : renderedSvg(path);
}
