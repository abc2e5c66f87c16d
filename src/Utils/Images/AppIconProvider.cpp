#include "Utils/Images/AppIconProvider.h"

#include "Base/Constants.h"
#include "Platform/Workspace/DesktopEntryIndex.h"
#include "Utils/Assets.h"
#include "Utils/Images/IconThemeFollower.h"
#include "Utils/Images/ImageCacheCost.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr int iconPixelSize = 128;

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

}  // namespace

AppIconProvider& AppIconProvider::shared() {
    static AppIconProvider provider;
    return provider;
}

QImage AppIconProvider::icon(const QString& appId) {
    return shared().iconFor(appId);
}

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
    m_missingIconCache.removeAll();
}

QImage AppIconProvider::desktopEntryIcon(const QString& appId) {
    using Entry = DesktopEntryIndex::Entry;
    const QList<Entry> entries = DesktopEntryIndex::shared().entries();
    // The desktop-file id itself, then the window class, then the last dotted
    // part of the id, each without regard to case.
    auto find = [&](auto matches) -> const Entry* {
        for (const Entry& entry : entries) {
            if (matches(entry)) return &entry;
        }
        return nullptr;
    };
    const Entry* entry = find([&](const Entry& e) { return e.id == appId; });
    if (!entry) entry = find([&](const Entry& e) { return e.id.compare(appId, Qt::CaseInsensitive) == 0; });
    if (!entry) {
        entry = find([&](const Entry& e) {
            return !e.startupWMClass.isEmpty() && e.startupWMClass.compare(appId, Qt::CaseInsensitive) == 0;
        });
    }
    if (!entry) {
        entry = find([&](const Entry& e) {
            return e.id.section(u'.', -1).compare(appId.section(u'.', -1), Qt::CaseInsensitive) == 0;
        });
    }
    return entry ? entryIconImage(entry->icon) : QImage();
}

QImage AppIconProvider::entryIconImage(const QString& iconValue, int size) {
    if (iconValue.isEmpty()) {
        return {};
    }
    QIcon icon;
    if (QDir::isAbsolutePath(iconValue)) {
        if (!QFile::exists(iconValue)) return {};
        icon = QIcon(iconValue);
    } else {
        IconThemeFollower::start();
        icon = QIcon::fromTheme(iconValue);
    }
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
    return icon;
}

QImage AppIconProvider::ownIcon() {
    const QString path = PeluImages(QStringLiteral("AppIcon")).resourcePath();
    return path.isEmpty() ? QImage() : renderedSvg(path);
}
