/*
 * Turns failures reported by other parts of the program into translated notices and posts them to
 * this object, where they are recorded and signalled. Causes given as errno values, error texts or
 * SQLite codes are first sorted into a WriteFailure, which picks the wording. Two atomics hold
 * back repeats before anything is posted: a mask of failing write targets and a flag for the store
 * problem. Notices also collect in unshown_ until takeUnshown() fetches them.
 */
#include "Services/App/TrayNotices.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"
#include "Base/QueuedCall.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <utility>
#include <cstring>

PELU_LOGGING_CATEGORY(lcNotices, "tray-notices")

TrayNotices::TrayNotices(QObject* parent) : QObject(parent) {}

TrayNotices& TrayNotices::shared() {
    // Created once and never deleted, so reports made late in the process still have a receiver.
    // The first caller may be on another thread, hence the move to the application's thread.
    static TrayNotices* notices = [] {
        auto* created = new TrayNotices();
        if (QCoreApplication* app = QCoreApplication::instance()) {
            created->moveToThread(app->thread());
        }
        return created;
    }();
    return *notices;
}

void TrayNotices::emitOnMainThread(const QString& title, const QString& message) {
    QueuedCall::post(this, [this, title, message] {
        qCWarning(lcNotices).noquote() << "🔔" << title << "—" << message;
        // Recorded before the signal, so a slot that calls takeUnshown() already finds this notice
        // in the list.
        unshown_.append({title, message});
        Q_EMIT notice(title, message);
    });
}

// The traditional format counts in steps of 1024 but writes "MB": 67108864 bytes read as "64 MB",
// where decimal units would give 67.
QString TrayNotices::oversizedCopyMessage() {
    // The limit as people name it ("64 MB"); of the copy only a lower bound may be known.
    return L10n::shared().text(QStringLiteral("notice.copy_too_large_message"),
                               QLocale().formattedDataSize(Clipboard::maximumAnswerSize, 0,
                                                           QLocale::DataSizeTraditionalFormat));
}

// `detail` appears only in the message for `other`; the named causes have fixed texts.
QString TrayNotices::writeFailureMessage(WriteFailure cause, const QString& detail) {
    switch (cause) {
    case WriteFailure::diskFull: return L10n::shared().text(QStringLiteral("notice.write_failed_disk_full"));
    case WriteFailure::readOnly: return L10n::shared().text(QStringLiteral("notice.write_failed_read_only"));
    case WriteFailure::noPermission: return L10n::shared().text(QStringLiteral("notice.write_failed_permission"));
    case WriteFailure::other: break;
    }
    return L10n::shared().text(QStringLiteral("notice.write_failed_other"), detail);
}

namespace {

// Where the user finds what is named: the file, or the folder that cannot be written.
QString storeProblemPlace(StoreFileProblem problem, const QString& path) {
    // For an unwritable store, "/data/store.db" becomes "/data"; the other problems keep the full
    // path.
    return problem == StoreFileProblem::unwritable ? QFileInfo(path).absolutePath() : path;
}

}  // namespace

QString TrayNotices::storeProblemTitle(StoreFileProblem problem) {
    switch (problem) {
    case StoreFileProblem::damaged: return L10n::shared().text(QStringLiteral("notice.damaged_store_title"));
    case StoreFileProblem::otherVersion: return L10n::shared().text(QStringLiteral("notice.store_other_version_title"));
    case StoreFileProblem::unwritable: return L10n::shared().text(QStringLiteral("notice.store_unwritable_title"));
    }
    return {};
}

QString TrayNotices::storeProblemMessage(StoreFileProblem problem, const QString& path) {
    const QString place = storeProblemPlace(problem, path);
    switch (problem) {
    case StoreFileProblem::damaged: return L10n::shared().text(QStringLiteral("notice.damaged_store_message"), place);
    case StoreFileProblem::otherVersion:
        return L10n::shared().text(QStringLiteral("notice.store_other_version_message"), place);
    case StoreFileProblem::unwritable: return L10n::shared().text(QStringLiteral("notice.store_unwritable_message"), place);
    }
    return {};
}

QString TrayNotices::storeProblemMenuTitle(StoreFileProblem problem, const QString& path) {
    const QString place = storeProblemPlace(problem, path);
    switch (problem) {
    case StoreFileProblem::damaged: return L10n::shared().text(QStringLiteral("menu.damaged_store"), place);
    case StoreFileProblem::otherVersion: return L10n::shared().text(QStringLiteral("menu.store_other_version"), place);
    case StoreFileProblem::unwritable: return L10n::shared().text(QStringLiteral("menu.store_unwritable"), place);
    }
    return {};
}

QString TrayNotices::openFailureMessage(const QUrl& url) {
    return L10n::shared().text(QStringLiteral("notice.open_failed_message"), url.toDisplayString());
}

void TrayNotices::reportOpenFailure(const QUrl& url) {
    emitOnMainThread(L10n::shared().text(QStringLiteral("notice.open_failed_title")), openFailureMessage(url));
}

void TrayNotices::reportOversizedCopy() {
    emitOnMainThread(L10n::shared().text(QStringLiteral("notice.copy_too_large_title")), oversizedCopyMessage());
}

void TrayNotices::reportWriteFailure(WriteTarget target, WriteFailure cause, const QString& detail) {
    // fetch_or() returns the mask as it was before, so a notice goes out only when no target was
    // failing. With targets valued 1 and 2, a failure of 1 is told; a failure of 2 after it makes
    // the mask 3 but stays silent.
    if (failingTargets_.fetch_or(int(target)) != 0) {
        return;
    }
    emitOnMainThread(L10n::shared().text(QStringLiteral("notice.write_failed_title")),
                     writeFailureMessage(cause, detail));
}

void TrayNotices::reportWriteSuccess(WriteTarget target) {
    // Clears this target's bit alone. A new failure is told again only once the whole mask is back
    // to 0.
    failingTargets_.fetch_and(~int(target));
}

void TrayNotices::reportStoreProblem(StoreFileProblem problem, const QString& path) {
    // exchange() gives `false` to one caller only, even when several threads report at once; later
    // problems are dropped, whatever their kind or path.
    if (damageTold_.exchange(true)) {
        return;
    }
    // Posted ahead of the notice so that, delivered in order, the path and the problem are already
    // set when the notice is signalled.
    QueuedCall::post(this, [this, problem, path] {
        damagedStorePath_ = path;
        storeProblem_ = problem;
        Q_EMIT damagedStorePathChanged();
    });
    emitOnMainThread(storeProblemTitle(problem), storeProblemMessage(problem, path));
}

QString TrayNotices::storeProblemMenuTitle() const {
    // An empty path means that no problem has been recorded; storeProblem_ has no meaning until
    // then.
    return damagedStorePath_.isEmpty() ? QString() : storeProblemMenuTitle(storeProblem_, damagedStorePath_);
}

QList<QPair<QString, QString>> TrayNotices::takeUnshown() {
    // Leaves an empty list behind, so each notice is handed out once.
    return std::exchange(unshown_, {});
}

std::optional<QString> TrayNotices::damagedStorePath() const {
    if (damagedStorePath_.isEmpty()) {
        return std::nullopt;
    }
    return damagedStorePath_;
}

TrayNotices::WriteFailure TrayNotices::writeFailureFromErrno(int error) {
    switch (error) {
    case ENOSPC:
    // A used-up quota is told as a full disk.
    case EDQUOT: return WriteFailure::diskFull;
    case EROFS: return WriteFailure::readOnly;
    case EACCES:
    case EPERM: return WriteFailure::noPermission;
    default: return WriteFailure::other;
    }
}

TrayNotices::WriteFailure TrayNotices::writeFailureFromErrorText(const QString& text) {
    // For callers that have only a message: it is searched for the system's own wording of each
    // error, so "write: No space left on device" gives diskFull. The match needs text in the same
    // language as strerror() returns now; otherwise the result is `other`.
    for (int error : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM}) {
        if (text.contains(QString::fromLocal8Bit(std::strerror(error)))) {
            return writeFailureFromErrno(error);
        }
    }
    return WriteFailure::other;
}

bool TrayNotices::isWriteFailureCode(int code) {
    // SQLite's extended codes keep the primary code in the low byte: SQLITE_IOERR_WRITE is 778,
    // and 778 & 0xff is 10, SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return true;
    default: return false;
    }
}

// Covers fewer codes than isWriteFailureCode(): a busy, locked or corrupt store, for example,
// counts as a write failure there but gets `other` here, so its message carries the detail text.
TrayNotices::WriteFailure TrayNotices::writeFailureFromStoreCode(int code) {
    switch (code & 0xff) {
    case SQLITE_FULL: return WriteFailure::diskFull;
    case SQLITE_READONLY: return WriteFailure::readOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH: return WriteFailure::noPermission;
    default: return WriteFailure::other;
    }
}
