#include "Utils/Images/AppIconProvider.h"

#include "Utils/Assets.h"
#include "Base/Constants.h"
#include "Utils/Images/ImageCacheCost.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QSvgRenderer>

namespace {

constexpr int iconPixelSize = 128;

struct DesktopIcon {
    QString id;        // file name without ".desktop", folders joined with "-"
    QString wmClass;   // StartupWMClass=
    QString icon;      // Icon=
};

// Icon= and StartupWMClass= of every desktop entry, read once.
const QList<DesktopIcon>& desktopIcons() {
    static const QList<DesktopIcon> entries = [] {
        QList<DesktopIcon> result;
        QSet<QString> seen;
        const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
        for (const QString& folder : folders) {
            QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QString id = QDir(folder).relativeFilePath(path);
                id.chop(int(qstrlen(".desktop")));
                id.replace(u'/', u'-');
                if (seen.contains(id)) {
                    continue;  // earlier folders win
                }
                seen.insert(id);
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                    continue;
                }
                DesktopIcon entry{id, {}, {}};
                bool inMainGroup = false;
                while (!file.atEnd()) {
                    const QString line = QString::fromUtf8(file.readLine()).trimmed();
                    if (line.startsWith(u'[')) {
                        inMainGroup = line == u"[Desktop Entry]";
                        continue;
                    }
                    if (!inMainGroup) continue;
                    if (line.startsWith(QStringLiteral("Icon="))) entry.icon = line.mid(5).trimmed();
                    else if (line.startsWith(QStringLiteral("StartupWMClass="))) entry.wmClass = line.mid(15).trimmed();
                }
                result.append(entry);
            }
        }
        return result;
    }();
    return entries;
}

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

QImage iconImage(const QString& iconName) {
    if (iconName.isEmpty()) {
        return {};
    }
    QIcon icon;
    if (QDir::isAbsolutePath(iconName)) {
        if (!QFile::exists(iconName)) return {};
        icon = QIcon(iconName);
    } else {
        icon = QIcon::fromTheme(iconName);
    }
    if (icon.isNull()) {
        return {};
    }
    const QImage image = icon.pixmap(iconPixelSize, iconPixelSize).toImage();
    return image.isNull() ? QImage() : image;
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

QImage AppIconProvider::desktopEntryIcon(const QString& appId) {
    const QList<DesktopIcon>& entries = desktopIcons();
    // The desktop-file id itself, then the window class, then the last dotted
    // part of the id, each without regard to case.
    auto find = [&](auto matches) -> const DesktopIcon* {
        for (const DesktopIcon& entry : entries) {
            if (matches(entry)) return &entry;
        }
        return nullptr;
    };
    const DesktopIcon* entry = find([&](const DesktopIcon& e) { return e.id == appId; });
    if (!entry) entry = find([&](const DesktopIcon& e) { return e.id.compare(appId, Qt::CaseInsensitive) == 0; });
    if (!entry) entry = find([&](const DesktopIcon& e) { return !e.wmClass.isEmpty() && e.wmClass.compare(appId, Qt::CaseInsensitive) == 0; });
    if (!entry) {
        entry = find([&](const DesktopIcon& e) {
            return e.id.section(u'.', -1).compare(appId.section(u'.', -1), Qt::CaseInsensitive) == 0;
        });
    }
    return entry ? iconImage(entry->icon) : QImage();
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
