#include "Utils/Images/LookedFileTypes.h"

#include "Utils/FileLooks.h"

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace {

// How long a look at one file may take before its mount counts as one that
// does not answer. Nobody waits for it: the stored facts are shown meanwhile.
constexpr std::chrono::milliseconds kTypeLookBound{5000};
// Answers kept; more than this, and the oldest are looked for again.
constexpr qsizetype kFoundKept = 4096;

bool onApplicationThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

}  // namespace

LookedFileTypes& LookedFileTypes::shared() {
    static LookedFileTypes* types = nullptr;
    if (!types) {
        types = new LookedFileTypes(QCoreApplication::instance());
    }
    return *types;
}

LookedFileTypes::LookedFileTypes(QObject* parent) : QObject(parent) {}

QMimeType LookedFileTypes::storedType(const QString& path, bool storedDirectory) {
    const QMimeDatabase database;
    if (storedDirectory) {
        return database.mimeTypeForName(QStringLiteral("inode/directory"));
    }
    // The name as it is shown: the characters that carry a name's bytes
    // match no extension.
    return database.mimeTypeForFile(FileUtils::filename(QUrl::fromLocalFile(path)), QMimeDatabase::MatchExtension);
}

std::optional<LookedFileTypes::Found> LookedFileTypes::found(const QString& path) {
    if (!onApplicationThread()) {
        return std::nullopt;
    }
    const LookedFileTypes& types = shared();
    const auto it = types.found_.constFind(path);
    if (it == types.found_.cend()) {
        return std::nullopt;
    }
    return *it;
}

QMimeType LookedFileTypes::type(const QString& path, bool storedDirectory) {
    if (const std::optional<Found> looked = found(path)) {
        return QMimeDatabase().mimeTypeForName(looked->mimeName);
    }
    if (onApplicationThread() && path.startsWith(QLatin1Char('/'))) {
        shared().look(path, storedDirectory);
    }
    return storedType(path, storedDirectory);
}

void LookedFileTypes::tellChanged() {
    // Once for the answers that came together, as a panel's looks do.
    if (telling_) {
        return;
    }
    telling_ = true;
    QTimer::singleShot(0, this, [this] {
        telling_ = false;
        Q_EMIT changed();
    });
}

void LookedFileTypes::look(const QString& path, bool storedDirectory) {
    if (looking_.contains(path)) {
        return;
    }
    looking_.insert(path);
    FileLooks::later<Found>(
        this, QStringLiteral("file type: ") + FileUtils::shownText(path), {path}, kTypeLookBound,
        [path] {
            Found found;
            found.kind = FileUtils::entryKind(path);
            found.mimeName = FileUtils::mimeType(path).name();
            return found;
        },
        [this, path, storedDirectory](std::optional<Found> answer) {
            looking_.remove(path);
            if (!answer) {
                return;  // the stored facts stay; the next view asks again
            }
            if (found_.size() >= kFoundKept) {
                found_.clear();
            }
            found_.insert(path, *answer);
            if (answer->kind == FileUtils::EntryKind::missing ||
                answer->mimeName != storedType(path, storedDirectory).name()) {
                ++generation_;
                tellChanged();
            }
        });
}
