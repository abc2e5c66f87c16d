#pragma once

#include <QByteArray>
#include <QMimeType>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QFile;

// What the size helpers of FileUtils throw.
class FileUtilsError : public std::exception {
public:
    enum class Kind {
        FailedToGetSize,  // the item exists but its size could not be read
        FileNotFound,     // nothing exists at the path
    };

    explicit FileUtilsError(Kind kind, QString detail = {});

    Kind kind() const { return m_kind; }
    // The system's description of the underlying failure (empty for FileNotFound).
    const QString& detail() const { return m_detail; }
    const char* what() const noexcept override;

private:
    Kind m_kind;
    QString m_detail;
    QByteArray m_what;
};

// Stateless file helpers shared by the store, the capture and the views.
//
// Paths and URLs: percent escapes belong to URLs only. A URL becomes a path
// exactly once (QUrl::toLocalFile); a path text is always taken literally, so
// names such as "50%.txt" or "a%41.txt" keep their characters.
//
// File names are bytes. A path text holds them as UTF-8 where they are UTF-8,
// and each byte that is not as the character U+EF00 + byte (U+EF80 to U+EFFF,
// private use), so a name in another encoding ("caf\xE9.txt" in Latin-1)
// is found, kept and handed back with its own bytes. A name that really holds
// one of those characters has each of its three UTF-8 bytes carried the same
// way, so every name, whatever its bytes, has exactly one path text and comes
// back from it unchanged.
namespace FileUtils {

// The bytes the system knows a path text by, and the path text of such bytes.
QByteArray nativePath(const QString& path);
QString pathFromNative(const QByteArray& bytes);

// The bytes to hand the C library for a path text, or none when the text
// names no file: its bytes hold a NUL (a "%00" of a file URL), which the
// library would take for the end of the path and so reach another file, or
// they are PATH_MAX or more. Every call that passes a path to the system goes
// through this.
std::optional<QByteArray> systemPath(const QString& path);

// A stored path, or a part of one, as it is shown to the user: the name's own
// bytes read as UTF-8, a byte that is not UTF-8 as U+FFFD, a C0 control
// character (a line break in a name) as its control picture, and a C1
// control, a line or paragraph separator or a bidirectional control as its
// abbreviation in angle brackets ("⟨RLO⟩"), so that a shown name never spans
// lines and shows its characters in their stored order. Never used to reach
// a file: the stored form is.
QString shownText(const QString& pathText);

// The file URL of a path as other programs read it: its escapes are those of
// the file's own bytes.
QUrl fileURL(const QString& path);

// Canonical file URL of a path text: a leading "~/" is expanded, a relative path
// is taken relative to the working folder, "." and ".." segments are removed and
// symbolic links are resolved as far as the path exists. A text that starts with
// "file://" and parses as a local file URL is read as that URL, as
// normalizedCopiedFileURL reads it (its escapes decoded once into the bytes of
// the name). Never fails.
QUrl normalizedFileURL(const QString& pathText);

// The same for a URL that this program made of a path text
// (QUrl::fromLocalFile, or a URL this namespace returned): a local file URL
// gives its path (decoded once), then the path is normalised as above. Any
// other URL is read as a path text. An escape that is not UTF-8 ("%E9") is
// still read as a byte of the name.
QUrl normalizedFileURL(const QUrl& url);

// The same for a file URL that another program wrote, such as one of a copied
// file list: its escapes are exactly the bytes of the name.
QUrl normalizedCopiedFileURL(const QUrl& url);

// Path of normalizedFileURL(pathText), the form stored in records.
QString normalizedFilePath(const QString& pathText);

// The file URL of a path stored in a record, which is canonical already (see
// normalizedFilePath), from its text alone: "." and ".." segments and doubled
// slashes go, and nothing on disk is looked at, so a file on a mount that
// does not answer costs nothing. For what only shows or hands on the path.
QUrl storedFileURL(const QString& storedPath);

// normalizedFileURL(url) and normalizedCopiedFileURL(url) from the text
// alone, for when the file system does not answer: "~/", a relative path and
// "." and ".." are resolved as there, symbolic links are kept, and a "#" or
// "?" of the URL is read as its fragment or query, never as part of the name.
// Never asks the file system.
QUrl lexicalFileURL(const QUrl& url);
QUrl lexicalCopiedFileURL(const QUrl& url);

// Whether something exists on disk at an absolute path (links followed).
// Never consults Qt's file engines: ":/..." resource paths and relative
// paths give false, as does a path of PATH_MAX bytes or more.
bool existsOnDisk(const QString& path);

// Total size in bytes of every regular file below a folder (hidden files
// included, symbolic links not followed). Unreadable entries count nothing,
// and a folder reached twice (a bind mount inside it) is counted once.
// Throws FileUtilsError::FileNotFound when nothing exists at the path.
// `stopped` is asked before each entry: once it answers true the walk ends
// there, and what comes back is only the part counted so far, which the one
// who stopped it must not take for the folder's size.
qint64 directorySize(const QUrl& folderURL, const std::function<bool()>& stopped = {});

// Size in bytes of one item; a folder gives 0. Throws FileNotFound when nothing
// exists at the path and FailedToGetSize when the size cannot be read.
qint64 fileSizeBytes(const QUrl& fileURL);

// Last non-empty component of the URL's path, or an empty text (root, empty),
// as shownText shows it.
QString filename(const QUrl& url);

// What is at an absolute path (links followed), from its status alone.
enum class EntryKind { missing, regularFile, directory, other };
EntryKind entryKind(const QString& path);

// The MIME type of what is at an absolute path: a folder's, else the file's
// from its name and content, read through the name's own bytes (Qt would take
// the characters that carry them for UTF-8 and reach another file). A name
// that is not UTF-8 is matched by the name as it is shown.
QMimeType mimeType(const QString& path);

// Opens the regular file at an absolute path for reading, open and unbuffered.
// Null for anything else (missing, a folder, a named pipe, a socket, a
// device): such an entry is never opened in a way that could wait for a
// writer or a device, and a file swapped for one of them between a check and
// the opening is refused too.
std::unique_ptr<QFile> openRegularFile(const QString& path);

}  // namespace FileUtils
