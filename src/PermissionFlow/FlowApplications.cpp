/*
 * Turns addresses into the applications a card can show, with their names and icons. Addresses are
 * first cleaned to absolute local paths, then tested and deduplicated as text. Names and icons
 * come from the desktop entry when the path is one, and each lookup reads that file again, as
 * nothing is cached.
 */
#include "PermissionFlow/FlowApplications.h"

#include "Base/BoundedFileRead.h"
#include "Base/Constants.h"
#include "Platform/Workspace/DesktopEntryFile.h"
#include "Utils/Images/AppIconProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace FlowApplications {

namespace {
bool isDesktopEntryPath(const QString& path) {
    // Goes by the name alone, without touching the disk: "Foo.DESKTOP" counts too.
    return QFileInfo(path).suffix().toLower() == QLatin1String("desktop");
}

// Entries are small regular files: a larger file, a FIFO or a device is not one.
BoundedFileRead::Result readEntryFile(const QString& path) {
    return BoundedFileRead::read(path, 1024 * 1024);
}

// The main group of a desktop entry; empty when it cannot be read.
QList<DesktopEntryFile::Value> readEntry(const QString& path) {
    const BoundedFileRead::Result file = readEntryFile(path);
    // Every outcome but a full read gives an empty list, so callers fall back as they do for a
    // missing key.
    if (file.outcome != BoundedFileRead::Outcome::read) {
        return {};
    }
    return DesktopEntryFile::mainGroup(QString::fromUtf8(file.bytes));
}

QString entryValue(const QList<DesktopEntryFile::Value>& entry, const QString& key) {
    // The first matching key wins. A missing key and an empty value look the same to the caller.
    for (const DesktopEntryFile::Value& value : entry) {
        if (value.key == key) {
            return value.value;
        }
    }
    return {};
}

bool isOwnApplication(const QString& path) {
    if (isDesktopEntryPath(path)) {
        // An entry is matched by its file name in whichever folder it lies, a program by its full
        // path.
        return QFileInfo(path).completeBaseName() == Constants::appId();
    }
    // Qt knows the program's path only once an application object exists, hence the check before
    // it is asked for.
    return QCoreApplication::instance() && path == QDir::cleanPath(QCoreApplication::applicationFilePath());
}

QImage scaled(const QImage& image, int size) {
    if (image.isNull()) {
        return image;
    }
    // The size is a bounding square: a 128x64 image asked for at 32 becomes 32x16.
    return image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
}  // namespace

std::optional<QUrl> standardized(const QUrl& url) {
    if (!url.isLocalFile()) {
        return std::nullopt;
    }
    const QString path = url.toLocalFile();
    if (!QDir::isAbsolutePath(path)) {
        return std::nullopt;
    }
    // cleanPath works on the text only: "/opt/a/../b" becomes "/opt/b", and symbolic links are not
    // followed.
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

bool isApplication(const QUrl& url) {
    const std::optional<QUrl> clean = standardized(url);
    if (!clean) {
        return false;
    }
    const QString path = clean->toLocalFile();
    if (isDesktopEntryPath(path)) {
        // An entry is accepted without checking that the file exists or can be read.
        return true;
    }
    const QFileInfo info(path);
    // Directories usually carry the execute bit as well, so isFile() is what keeps them out.
    return info.isFile() && info.isExecutable();
}

QList<QUrl> uniqueAppURLs(const QList<QUrl>& urls) {
    QList<QUrl> result;
    QStringList paths;
    for (const QUrl& url : urls) {
        const std::optional<QUrl> clean = standardized(url);
        // Comparing cleaned paths makes "/opt/./b" and "/opt/b" one application; the first one
        // seen keeps its place.
        if (!clean || !isApplication(*clean) || paths.contains(clean->toLocalFile())) {
            continue;
        }
        paths.append(clean->toLocalFile());
        result.append(*clean);
    }
    return result;
}

QUrl ownApplicationURL() {
    // The first of the data folders' entries that can be read: one that is
    // refused (too large, a FIFO) leaves the id to the next folder's.
    for (const QString& entry : QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation,
                                                          Constants::appId() + QStringLiteral(".desktop"))) {
        if (readEntryFile(entry).outcome == BoundedFileRead::Outcome::read) {
            return QUrl::fromLocalFile(QDir::cleanPath(entry));
        }
    }
    return QUrl::fromLocalFile(QDir::cleanPath(QCoreApplication::applicationFilePath()));
}

QString displayName(const QUrl& url, const std::optional<QString>& language) {
    const QString path = url.toLocalFile();
    if (isDesktopEntryPath(path)) {
        const QList<DesktopEntryFile::Value> entry = readEntry(path);
        if (language && !language->isEmpty()) {
            // "de_DE" reads Name[de_DE], then Name[de].
            const QString whole = QString(*language).replace(QLatin1Char('-'), QLatin1Char('_'));
            // A language without a region gives the same tag twice, which only repeats the lookup.
            // "zh-Hans-CN" tries zh_Hans_CN, then zh, and nothing in between.
            for (const QString& tag : {whole, whole.section(QLatin1Char('_'), 0, 0)}) {
                const QString localized = entryValue(entry, QStringLiteral("Name[%1]").arg(tag));
                if (!localized.isEmpty()) {
                    return localized;
                }
            }
        }
        const QString name = entryValue(entry, QStringLiteral("Name"));
        if (!name.isEmpty()) {
            return name;
        }
    }
    // Also reached by an entry that is unreadable or has no Name: "org.example.tool.desktop" gives
    // "org.example.tool".
    return QFileInfo(path).completeBaseName();
}

QImage icon(const QUrl& url, int size) {
    const QString path = url.toLocalFile();
    QImage image;
    if (isOwnApplication(path)) {
        image = AppIconProvider::ownIcon();
    } else if (isDesktopEntryPath(path)) {
        image = AppIconProvider::entryIconImage(entryValue(readEntry(path), QStringLiteral("Icon")), size);
    }
    // Covers program files other than our own, entries without a usable Icon, and a failed own
    // icon.
    if (image.isNull()) {
        image = AppIconProvider::genericIcon();
    }
    return scaled(image, size);
}

}  // namespace FlowApplications
