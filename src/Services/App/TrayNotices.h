#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include "Storage/Clips/StoreFileProblem.h"

#include <atomic>
#include <optional>

// Tells the user, from the tray, about trouble that costs clips: a copy too
// large to keep, clips or files that cannot be written (full disk, read-only
// folder, no permission) and a store file that the run cannot use (damaged,
// of another version, or not writable). Any thread may report;
// the notices are emitted on the main thread, where the tray item shows them.
class TrayNotices : public QObject {
    Q_OBJECT

public:
    enum class WriteFailure { diskFull, readOnly, noPermission, other };
    // What a write went to: the store file, or a file beside it (an image).
    enum class WriteTarget { store = 1, file = 2 };

    static TrayNotices& shared();

    // A copy with an answer above the capture limit (Clipboard::maximumAnswerSize).
    void reportOversizedCopy();
    // An address of ours (website, feedback mail) that no application on the
    // desktop would open, asked for where no window can say so.
    void reportOpenFailure(const QUrl& url);
    // A clip or its file could not be written. Told once: a later failure is
    // told again only after every target that failed has been written since.
    void reportWriteFailure(WriteTarget target, WriteFailure cause, const QString& detail);
    void reportWriteSuccess(WriteTarget target);
    // The run keeps its clips in memory instead of the store file at `path`
    // (damaged, of another version, or not writable). Told once; the path
    // and the menu entry's title stay available for the tray menu.
    void reportStoreProblem(StoreFileProblem problem, const QString& path);
    // The store file the run does not use, and the tray menu's entry naming
    // it (or, when it cannot be written, its folder); none while there is none.
    std::optional<QString> damagedStorePath() const;
    QString storeProblemMenuTitle() const;

    // Notices that no tray item has shown yet, oldest first; emptied by the call.
    // The tray item shows them once it is up.
    QList<QPair<QString, QString>> takeUnshown();

    static WriteFailure writeFailureFromErrno(int error);
    // From a file error's description (which ends in the system's text of its errno).
    static WriteFailure writeFailureFromErrorText(const QString& text);
    // From a SQLite result code (primary or extended).
    static WriteFailure writeFailureFromStoreCode(int code);
    // Whether a SQLite result code says that writing failed (the disk, the
    // folder or the file), rather than that the data was refused.
    static bool isWriteFailureCode(int code);

    // The texts shown, in the effective language.
    static QString oversizedCopyMessage();
    static QString writeFailureMessage(WriteFailure cause, const QString& detail);
    static QString storeProblemTitle(StoreFileProblem problem);
    static QString storeProblemMessage(StoreFileProblem problem, const QString& path);
    static QString storeProblemMenuTitle(StoreFileProblem problem, const QString& path);
    static QString openFailureMessage(const QUrl& url);

Q_SIGNALS:
    void notice(const QString& title, const QString& message);
    void damagedStorePathChanged();

private:
    explicit TrayNotices(QObject* parent = nullptr);
    void emitOnMainThread(const QString& title, const QString& message);

    std::atomic<int> failingTargets_{0};
    std::atomic<bool> damageTold_{false};
    QString damagedStorePath_;  // main thread
    StoreFileProblem storeProblem_ = StoreFileProblem::damaged;  // main thread
    QList<QPair<QString, QString>> unshown_;  // main thread
};
