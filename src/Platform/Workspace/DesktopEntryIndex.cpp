#include "Platform/Workspace/DesktopEntryIndex.h"

#include "Base/BoundedFileRead.h"
#include "Base/Logging.h"
#include "Platform/Workspace/DesktopEntryFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace {
PELU_LOGGING_CATEGORY(lcDesktopEntries, "desktop-entries")

// Desktop entries with all their translations take some tens of kilobytes.
constexpr qint64 largestEntry = 1024 * 1024;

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

// A word that stands for what the launcher puts in ("%U": the addresses given).
bool isFieldCode(const QString& word) {
    return word.size() == 2 && word[0] == u'%' && QStringView(u"fFuUdDnNickvm").contains(word[1]);
}

// The program an Exec value runs, and the arguments it gives of its own.
void readExec(const QString& value, DesktopEntryIndex::Entry& entry) {
    QStringList words = DesktopEntryFile::execArguments(value);
    // "env NAME=value program": the program is the one env runs.
    if (!words.isEmpty() && QFileInfo(words.first()).fileName() == QLatin1String("env")) {
        words.removeFirst();
        while (!words.isEmpty() && words.first().contains(u'=') && !words.first().startsWith(u'-')) {
            words.removeFirst();
        }
    }
    if (words.isEmpty()) {
        return;
    }
    entry.program = QFileInfo(words.takeFirst()).fileName();
    words.removeIf(isFieldCode);
    entry.arguments = words;
}

// What the file of an id holds for the index.
struct ReadEntry {
    // The file was read: it stands for its id, and entries of the same id in
    // later folders are shadowed, whether it is shown (entry) or hidden. A
    // file that is refused or cannot be read says nothing about its id.
    bool read = false;
    std::optional<DesktopEntryIndex::Entry> entry;
};

// The values of the [Desktop Entry] group that we use.
ReadEntry readIndexEntry(const QString& path, const QString& id) {
    const BoundedFileRead::Result file = BoundedFileRead::read(path, largestEntry);
    if (file.outcome != BoundedFileRead::Outcome::read) {
        if (file.outcome != BoundedFileRead::Outcome::missing) {
            qCWarning(lcDesktopEntries).noquote() << "⚠️ 桌面条目" + BoundedFileRead::describe(file.outcome) + ": " + path;
        }
        return {};
    }
    ReadEntry result{.read = true, .entry = std::nullopt};
    DesktopEntryIndex::Entry entry;
    entry.id = id;
    bool hidden = false;
    for (const auto& [key, value] : DesktopEntryFile::mainGroup(QString::fromUtf8(file.bytes))) {
        if (key == QLatin1String("Name")) {
            entry.name = value;
        } else if (key == QLatin1String("StartupWMClass")) {
            entry.startupWMClass = value;
        } else if (key == QLatin1String("Exec")) {
            readExec(value, entry);
        } else if (key == QLatin1String("Icon")) {
            entry.icon = value;
        } else if (key == QLatin1String("NoDisplay")) {
            entry.noDisplay = value == QLatin1String("true");
        } else if (key == QLatin1String("Hidden")) {
            hidden = hidden || value == QLatin1String("true");
        }
    }
    if (!hidden && !entry.name.isEmpty()) {
        result.entry = std::move(entry);
    }
    return result;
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
        // The desktop-file id: the path below the folder, '/' as '-'. A
        // folder is read in the order of its ids, not in the order the file
        // system lists it, so that a tie between entries is decided alike
        // on every machine.
        QMap<QString, QString> pathsById;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = base.relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            pathsById.insert(id, path);
        }
        for (auto byId = pathsById.cbegin(); byId != pathsById.cend(); ++byId) {
            if (seen.contains(byId.key())) {
                continue;  // an earlier folder wins
            }
            // A refused file (too large, a FIFO) leaves the id to the next
            // folder's entry of it, never to an entry of another id.
            const ReadEntry file = readIndexEntry(byId.value(), byId.key());
            if (!file.read) {
                continue;
            }
            seen.insert(byId.key());
            if (file.entry) {
                entries_.append(*file.entry);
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
    // A program runs in several guises (a file manager as its bulk renamer, or
    // opening "computer:"); its plainest entry names the program itself.
    const Entry* plainest = nullptr;
    for (const Entry& entry : std::as_const(entries_)) {
        if (same(entry.program, program) && (!plainest || entry.arguments.size() < plainest->arguments.size())) {
            plainest = &entry;
        }
    }
    if (plainest) {
        return *plainest;
    }
    return std::nullopt;
}
