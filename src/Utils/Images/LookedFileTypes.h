#pragma once

#include "Utils/FileUtils.h"

#include <QHash>
#include <QMimeType>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

// The type of a clip's file as the views show it (its icon, its kind), never
// looked for on the thread that asks: a look at the file waits on its file
// system, which may be a mount that stopped answering. Until a look answers,
// the type is the one of the stored facts (a folder's where the file was
// stored as one, else that of its name's extension), which touches no file;
// the look runs meanwhile (FileLooks) and, where it finds another type,
// changed() tells the views to take their icons and kinds again.
class LookedFileTypes : public QObject {
    Q_OBJECT
public:
    // What a look at a file found.
    struct Found {
        FileUtils::EntryKind kind = FileUtils::EntryKind::missing;
        QString mimeName;  // from its content; a folder's for a folder
    };

    // How long an action the user started on a clip's files (open, show in
    // the file manager, drag) waits for a look at them before it goes on
    // without an answer.
    static constexpr std::chrono::milliseconds actionBound{1000};

    // Made on first use, on the application's thread.
    static LookedFileTypes& shared();

    // The type of the file at a stored path: what a look found, once one
    // answered, else the stored facts' (see above). Asked on the application's
    // thread, it starts a look where none answered or runs.
    static QMimeType type(const QString& path, bool storedDirectory);
    // What a look found at the path, once one answered.
    static std::optional<Found> found(const QString& path);
    // The type of the stored facts alone.
    static QMimeType storedType(const QString& path, bool storedDirectory);

    // Rises each time a look finds another type than the stored facts give,
    // or nothing at all.
    int generation() const { return generation_; }

Q_SIGNALS:
    // A look found another type than the views show, or nothing; told from
    // the event loop.
    void changed();

private:
    explicit LookedFileTypes(QObject* parent);
    void look(const QString& path, bool storedDirectory);
    void tellChanged();

    QHash<QString, Found> found_;
    QSet<QString> looking_;
    int generation_ = 0;
    bool telling_ = false;
};
