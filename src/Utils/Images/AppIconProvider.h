#pragma once

#include "Utils/LruMemoryCache.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>

// Icons of the applications clips were copied from, by source identifier
// (the desktop-file id, or the window class when no entry matched), drawn
// from the desktop's icon theme (IconThemeFollower). The
// clips Pelu makes itself (its sample texts, saved conversions and picked
// colours) carry Pelu's own identifier and show Pelu's icon. Misses
// are remembered for a minute so that cards of clips from uninstalled
// applications do not search the application folders on every render;
// where no icon is found, views show genericIcon().
class AppIconProvider {
public:
    // The source of content copied on another device (a phone) and brought
    // to this clipboard by KDE Connect or GSConnect.
    static constexpr const char* syncedClipboardAppId = "com.bramblewick.pelu.universal-clipboard";
    static constexpr int missingIconSeconds = 60;

    // Finds the icon of an identifier; a null image when there is none.
    using Lookup = std::function<QImage(const QString& appId)>;
    using Clock = std::function<QDateTime()>;

    static AppIconProvider& shared();
    // The shared provider's icon.
    static QImage icon(const QString& appId);

    explicit AppIconProvider(Lookup lookup = {}, Clock clock = {});

    // The cached icon, else the looked-up one; a null image for an empty
    // identifier and for identifiers without an icon.
    QImage iconFor(const QString& appId);

    LruMemoryCache<QString, QImage>& cache() { return m_cache; }
    LruMemoryCache<QString, QDateTime>& missingIconCache() { return m_missingIconCache; }
    // Forgets every icon and every miss (the icon theme changed).
    void removeAll();

    // The icon of the desktop entry of an identifier (DesktopEntryIndex).
    static QImage desktopEntryIcon(const QString& appId);
    // The image of a desktop entry's Icon value: a file where it is an
    // absolute path, else the icon of that name in the desktop's icon
    // theme, at most size x size; a null image where there is none. Every
    // view that shows a desktop entry's icon reads it through here.
    static QImage entryIconImage(const QString& iconValue, int size = 128);
    // Our own image for clips from other devices.
    static QImage otherDeviceIcon();
    // An application in general: shown for a program that is not installed
    // (or has no icon), never a question mark.
    static QImage genericIcon();
    // Pelu's application icon, for the clips under Pelu's own identifier.
    static QImage ownIcon();

private:
    Lookup m_lookup;
    Clock m_clock;
    LruMemoryCache<QString, QImage> m_cache{128, 33554432};
    LruMemoryCache<QString, QDateTime> m_missingIconCache{256, 0};
};
