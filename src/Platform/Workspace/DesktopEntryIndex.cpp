#include "Platform/Workspace/DesktopEntryIndex.h"

#include "Platform/Workspace/DesktopEntryFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

QList<QString> defaultFolders() {
    QList<QString> folders;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    folders.append(dataHome + QStringLiteral("/applications"));
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) {
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        folders.append(dir + QStringLiteral("/applications"));
    }
    return folders;
}

// The values of the [Desktop Entry] group that we use.
std::optional<DesktopEntryIndex::Entry> readEntry(const QString& path, const QString& id) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    DesktopEntryIndex::Entry entry;
    entry.id = id;
    bool hidden = false;
    for (const auto& [key, value] : DesktopEntryFile::mainGroup(QString::fromUtf8(file.readAll()))) {
        if (key == QLatin1String("Name")) {
            entry.name = value;
        } else if (key == QLatin1String("StartupWMClass")) {
            entry.startupWMClass = value;
        } else if (key == QLatin1String("Exec")) {
            const QString first = value.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('"'));
            entry.program = QFileInfo(first).fileName();
        } else if (key == QLatin1String("Icon")) {
            entry.icon = value;
        } else if (key == QLatin1String("NoDisplay")) {
            entry.noDisplay = value == QLatin1String("true");
        } else if (key == QLatin1String("Hidden")) {
            hidden = hidden || value == QLatin1String("true");
        }
    }
    if (hidden || entry.name.isEmpty()) {
        return std::nullopt;
    }
    return entry;
}

}  // namespace

DesktopEntryIndex::DesktopEntryIndex() : folders_(defaultFolders()) {}

DesktopEntryIndex::DesktopEntryIndex(QList<QString> folders) : folders_(std::move(folders)) {}

DesktopEntryIndex& DesktopEntryIndex::shared() {
    static DesktopEntryIndex index;
    return index;
}

void DesktopEntryIndex::load() {
    QSet<QString> seen;
    for (const QString& folder : folders_) {
        const QDir base(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The desktop-file id: the path below the folder, '/' as '-'.
            QString id = base.relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id)) {
                continue;  // an earlier folder wins
            }
            seen.insert(id);
            if (std::optional<Entry> entry = readEntry(path, id)) {
                entries_.append(*entry);
            }
        }
    }
    loaded_ = true;
}

QList<DesktopEntryIndex::Entry> DesktopEntryIndex::entries() {
    QMutexLocker lock(&mutex_);
    if (!loaded_) {
        load();
    }
    return entries_;
}

std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::find(const QString& windowClass,
                                                                const QString& windowInstance,
                                                                const QString& program) {
    QMutexLocker lock(&mutex_);
    if (!loaded_) {
        load();
    }
    const auto same = [](const QString& a, const QString& b) {
        return !a.isEmpty() && !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
    };
    for (const QString& key : {windowClass, windowInstance}) {
        for (const Entry& entry : std::as_const(entries_)) {
            if (same(entry.startupWMClass, key)) {
                return entry;
            }
        }
    }
    for (const QString& key : {windowClass, windowInstance}) {
        for (const Entry& entry : std::as_const(entries_)) {
            if (same(entry.id, key) || same(entry.id.section(QLatin1Char('.'), -1), key)) {
                return entry;
            }
        }
    }
    for (const Entry& entry : std::as_const(entries_)) {
        if (same(entry.program, program)) {
            return entry;
        }
    }
    return std::nullopt;
}
