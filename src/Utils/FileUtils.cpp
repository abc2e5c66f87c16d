#include "Utils/FileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <dirent.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

FileUtilsError::FileUtilsError(Kind kind, QString detail)
    : m_kind(kind), m_detail(std::move(detail)) {
    m_what = (m_kind == Kind::FileNotFound ? QByteArrayLiteral("file not found")
                                           : QByteArrayLiteral("failed to get size"));
    if (!m_detail.isEmpty()) {
        m_what += ": " + m_detail.toUtf8();
    }
}

const char* FileUtilsError::what() const noexcept { return m_what.constData(); }

namespace FileUtils {

namespace {

// The characters that stand for the bytes 0x80 to 0xFF of a name that is not UTF-8.
constexpr char16_t firstByteCharacter = 0xEF80;
constexpr char16_t lastByteCharacter = 0xEFFF;
constexpr char16_t byteCharacterOffset = 0xEF00;

bool isByteCharacter(char16_t unit) {
    return unit >= firstByteCharacter && unit <= lastByteCharacter;
}

// The characters of a name that would break its line or change the order in
// which its other characters show, and that no control picture stands for:
// the C1 controls (U+0085 NEL ends a line), the line and paragraph
// separators, and the bidirectional controls (an RLO shows
// "invoice<RLO>fdp.exe" as "invoiceexe.pdf"). Each shows as its standard
// abbreviation between angle brackets, "⟨RLO⟩", the same short name the
// Unicode charts print in its dashed box: readable where one symbol for all
// of them would hide which it is, and like the control pictures (␊ is "LF")
// in naming the character. Null for every other character.
const char* invisibleCharacterAbbreviation(char16_t unit) {
    static constexpr const char* c1[32] = {
        "PAD", "HOP", "BPH", "NBH", "IND", "NEL", "SSA", "ESA", "HTS", "HTJ", "VTS", "PLD", "PLU", "RI",  "SS2", "SS3",
        "DCS", "PU1", "PU2", "STS", "CCH", "MW",  "SPA", "EPA", "SOS", "SGC", "SCI", "CSI", "ST",  "OSC", "PM",  "APC",
    };
    if (unit >= 0x80 && unit <= 0x9F) {
        return c1[unit - 0x80];
    }
    switch (unit) {
    case 0x061C: return "ALM";
    case 0x200E: return "LRM";
    case 0x200F: return "RLM";
    case 0x2028: return "LSEP";
    case 0x2029: return "PSEP";
    case 0x202A: return "LRE";
    case 0x202B: return "RLE";
    case 0x202C: return "PDF";
    case 0x202D: return "LRO";
    case 0x202E: return "RLO";
    case 0x2066: return "LRI";
    case 0x2067: return "RLI";
    case 0x2068: return "FSI";
    case 0x2069: return "PDI";
    default: return nullptr;
    }
}

bool hasByteCharacters(const QString& path) {
    return std::any_of(path.cbegin(), path.cend(), [](QChar c) { return isByteCharacter(c.unicode()); });
}

bool isContinuation(const QByteArray& bytes, qsizetype at, uchar low = 0x80, uchar high = 0xBF) {
    if (at >= bytes.size()) return false;
    const auto byte = static_cast<uchar>(bytes.at(at));
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence of a non-ASCII character at
// `at`, or 0 when the bytes there are not one.
int utf8SequenceLength(const QByteArray& bytes, qsizetype at) {
    const auto lead = static_cast<uchar>(bytes.at(at));
    if (lead >= 0xC2 && lead <= 0xDF) return isContinuation(bytes, at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        return isContinuation(bytes, at + 1, low, high) && isContinuation(bytes, at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
        return isContinuation(bytes, at + 1, low, high) && isContinuation(bytes, at + 2) &&
                       isContinuation(bytes, at + 3)
                   ? 4
                   : 0;
    }
    return 0;
}

// How a name's own UTF-8 characters in U+EF80..U+EFFF are read.
enum class ByteCharacters {
    // Each of their three bytes is carried as a byte character, so that every
    // name, even one holding those characters, comes back with its own bytes.
    escaped,
    // Taken as the byte characters they are: the reading of a text that this
    // program made out of a path text, whose byte characters are already there.
    taken,
};

// The path text of a name's bytes: UTF-8 where they are UTF-8, each other byte
// as its byte character.
QString textOfBytes(const QByteArray& bytes, ByteCharacters byteCharacters) {
    QString path;
    qsizetype runStart = 0;
    qsizetype i = 0;
    const auto escapeUpTo = [&](qsizetype end) {
        path += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        for (; i < end; ++i) {
            path += QChar(char16_t(byteCharacterOffset + static_cast<uchar>(bytes.at(i))));
        }
        runStart = i;
    };
    while (i < bytes.size()) {
        const auto byte = static_cast<uchar>(bytes.at(i));
        if (byte < 0x80) {
            ++i;
            continue;
        }
        const int length = utf8SequenceLength(bytes, i);
        if (length == 0) {
            escapeUpTo(i + 1);
            continue;
        }
        // U+EF80..U+EFFF is EE BE 80..EE BF BF in UTF-8.
        const bool encodesByteCharacter =
            length == 3 && byte == 0xEE && static_cast<uchar>(bytes.at(i + 1)) >= 0xBE;
        if (encodesByteCharacter && byteCharacters == ByteCharacters::escaped) {
            escapeUpTo(i + 3);
            continue;
        }
        i += length;
    }
    if (runStart == 0) {
        return QString::fromUtf8(bytes);
    }
    path += QString::fromUtf8(bytes.constData() + runStart, bytes.size() - runStart);
    return path;
}

// Resolves symbolic links of the longest prefix of an absolute, clean path that
// exists; the missing rest is appended unchanged. A loop counts as missing.
// Iterative and bounded: a path of PATH_MAX bytes or more names no file and is
// returned as it is, so a hostile file list costs a few system calls at most.
// So is a path holding a NUL: no prefix of it stands for it.
QString resolvingSymlinks(const QString& cleanAbsolutePath) {
    const std::optional<QByteArray> system = systemPath(cleanAbsolutePath);
    if (!system || system->isEmpty() || system->front() != '/') {
        return cleanAbsolutePath;
    }
    const QByteArray& native = *system;
    char buffer[PATH_MAX];
    if (::realpath(native.constData(), buffer)) {
        return pathFromNative(QByteArray(buffer));
    }
    // Ends of the prefixes "/a", "/a/b", ... The prefixes that resolve are the
    // first ones up to some point (a prefix resolves only when its parent
    // does), so the longest is found by bisection.
    QList<qsizetype> ends;
    for (qsizetype i = 1; i < native.size(); ++i) {
        if (native.at(i) == '/') {
            ends.append(i);
        }
    }
    qsizetype low = 0;             // this many prefixes are known to resolve
    qsizetype high = ends.size();  // at most this many do (the whole path does not)
    QByteArray resolvedPrefix;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (::realpath(native.left(ends.at(middle - 1)).constData(), buffer)) {
            low = middle;
            resolvedPrefix = QByteArray(buffer);
        } else {
            high = middle - 1;
        }
    }
    if (low == 0) {
        return cleanAbsolutePath;
    }
    // `low` moves only when a prefix resolved, so `resolvedPrefix` is that prefix's.
    if (resolvedPrefix == "/") {
        resolvedPrefix.clear();
    }
    return pathFromNative(resolvedPrefix + native.mid(ends.at(low - 1)));
}

QString expandedTilde(const QString& path) {
    if (path == QLatin1String("~")) {
        return QDir::homePath();
    }
    if (path.startsWith(QLatin1String("~/"))) {
        return QDir::homePath() + path.mid(1);
    }
    return path;
}

// How far a path text is made canonical.
enum class Links {
    resolved,  // symbolic links resolved as far as the path exists: asks the file system
    kept,      // the text alone: never asks the file system
};

QUrl normalizedFromPlainPath(const QString& path, Links links = Links::resolved) {
    // A NUL (an escaped "%00") names no file: such a path is left as it is,
    // neither cleaned ("a%00/../b" is not "b") nor resolved, so no other file
    // can stand for it.
    if (path.contains(QChar(0))) {
        return QUrl::fromLocalFile(path);
    }
    // Only a leading "/" makes a path absolute on disk. Qt would also take
    // ":/..." as absolute (its built-in resources); here it is a relative name.
    QString absolute = expandedTilde(path);
    if (!absolute.startsWith(QLatin1Char('/'))) {
        absolute = QDir::currentPath() + QLatin1Char('/') + absolute;
    }
    const QString clean = QDir::cleanPath(absolute);
    return QUrl::fromLocalFile(links == Links::resolved ? resolvingSymlinks(clean) : clean);
}

// A URL part's escapes decoded once into the bytes of a name.
QString decodedPart(const QString& encoded, ByteCharacters byteCharacters) {
    return textOfBytes(QByteArray::fromPercentEncoding(encoded.toUtf8()), byteCharacters);
}

// A local file URL's path, decoded once; none for other URLs.
std::optional<QString> localPathOf(const QUrl& url, ByteCharacters byteCharacters, Links links = Links::resolved) {
    if (!url.isValid() || !url.isLocalFile()) {
        return std::nullopt;
    }
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    // Decoded to the name's bytes: an escape such as "%E9" of a Latin-1 name
    // is a byte of the name, not a broken character.
    const QString path = decodedPart(url.path(QUrl::FullyEncoded), byteCharacters);
    // A "#" or "?" that a program left unescaped in a file name parses as a
    // fragment or query; give the name back when that file exists.
    if (links == Links::resolved && (url.hasQuery() || url.hasFragment())) {
        QString whole = path;
        if (url.hasQuery()) {
            whole += QLatin1Char('?') + decodedPart(url.query(QUrl::FullyEncoded), byteCharacters);
        }
        if (url.hasFragment()) {
            whole += QLatin1Char('#') + decodedPart(url.fragment(QUrl::FullyEncoded), byteCharacters);
        }
        if (existsOnDisk(whole)) return whole;
    }
    return path;
}

QUrl normalizedFromURL(const QUrl& url, ByteCharacters byteCharacters, Links links = Links::resolved) {
    if (const auto path = localPathOf(url, byteCharacters, links)) {
        return normalizedFromPlainPath(*path, links);
    }
    return normalizedFromPlainPath(url.toString(), links);
}

}  // namespace

QByteArray nativePath(const QString& path) {
    if (!hasByteCharacters(path)) {
        return path.toUtf8();
    }
    QByteArray native;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        if (isByteCharacter(unit)) {
            native += QStringView(path).mid(runStart, i - runStart).toUtf8();
            native += static_cast<char>(unit - byteCharacterOffset);
            runStart = i + 1;
        }
    }
    native += QStringView(path).mid(runStart).toUtf8();
    return native;
}

QString pathFromNative(const QByteArray& bytes) {
    return textOfBytes(bytes, ByteCharacters::escaped);
}

std::optional<QByteArray> systemPath(const QString& path) {
    QByteArray native = nativePath(path);
    if (native.contains('\0') || native.size() >= PATH_MAX) {
        return std::nullopt;
    }
    return native;
}

QString shownText(const QString& pathText) {
    const QString text = QString::fromUtf8(nativePath(pathText));
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x20) {
            shown += QChar(char16_t(0x2400 + unit));  // U+2400..U+241F, the control pictures
        } else if (unit == 0x7F) {
            shown += QChar(char16_t(0x2421));  // ␡
        } else if (const char* abbreviation = invisibleCharacterAbbreviation(unit)) {
            shown += QChar(u'\u27E8');
            shown += QLatin1String(abbreviation);
            shown += QChar(u'\u27E9');
        } else {
            shown += c;
        }
    }
    return shown;
}

QUrl fileURL(const QString& path) {
    if (!hasByteCharacters(path)) {
        return QUrl::fromLocalFile(path);
    }
    return QUrl::fromEncoded("file://" + nativePath(path).toPercentEncoding("/"), QUrl::StrictMode);
}

QUrl normalizedFileURL(const QString& pathText) {
    if (pathText.startsWith(QLatin1String("file://"))) {
        if (const auto path = localPathOf(QUrl(pathText, QUrl::StrictMode), ByteCharacters::escaped)) {
            return normalizedFromPlainPath(*path);
        }
    }
    return normalizedFromPlainPath(pathText);
}

QUrl normalizedFileURL(const QUrl& url) {
    return normalizedFromURL(url, ByteCharacters::taken);
}

QUrl normalizedCopiedFileURL(const QUrl& url) {
    return normalizedFromURL(url, ByteCharacters::escaped);
}

QString normalizedFilePath(const QString& pathText) {
    return normalizedFileURL(pathText).toLocalFile();
}

QUrl storedFileURL(const QString& storedPath) {
    return QUrl::fromLocalFile(QDir::cleanPath(storedPath));
}

QUrl lexicalFileURL(const QUrl& url) {
    return normalizedFromURL(url, ByteCharacters::taken, Links::kept);
}

QUrl lexicalCopiedFileURL(const QUrl& url) {
    return normalizedFromURL(url, ByteCharacters::escaped, Links::kept);
}

bool existsOnDisk(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) {
        return false;
    }
    const std::optional<QByteArray> native = systemPath(path);
    struct stat info {};
    return native && ::stat(native->constData(), &info) == 0;
}

qint64 directorySize(const QUrl& folderURL, const std::function<bool()>& stopped) {
    const QString path = folderURL.toLocalFile();
    if (!existsOnDisk(path)) {
        throw FileUtilsError(FileUtilsError::Kind::FileNotFound);
    }
    const auto shouldStop = [&] { return stopped && stopped(); };
    // The folders still to read. Only the root itself is followed: below it
    // a symbolic link is counted as what it is, never followed, so a link
    // loop cannot make the walk endless. Each entry's status is read one at
    // a time, so that a folder of a million files is not read whole before
    // the walk can stop; and a walk stopped halfway holds nothing. A folder
    // met again under another name (a bind mount of a folder into itself or
    // beside itself) is read once: folders are known by device and inode.
    std::vector<QByteArray> folders{*systemPath(path)};  // it exists, so it is a system path
    std::set<std::pair<dev_t, ino_t>> walked;
    qint64 total = 0;
    bool root = true;
    while (!folders.empty() && !shouldStop()) {
        const QByteArray folder = std::move(folders.back());
        folders.pop_back();
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (root ? 0 : O_NOFOLLOW));
        root = false;
        struct stat folderInfo {};
        if (fd >= 0 &&
            (::fstat(fd, &folderInfo) != 0 || !walked.emplace(folderInfo.st_dev, folderInfo.st_ino).second)) {
            ::close(fd);
            continue;  // already counted (or gone meanwhile)
        }
        DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!listing) {
            if (fd >= 0) {
                ::close(fd);
            }
            continue;  // unreadable: counts nothing
        }
        const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
        while (const dirent* entry = ::readdir(listing)) {
            if (shouldStop()) {
                break;
            }
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            struct stat info {};
            if (::fstatat(::dirfd(listing), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            if (S_ISREG(info.st_mode)) {
                total += static_cast<qint64>(info.st_size);
            } else if (S_ISDIR(info.st_mode)) {
                folders.push_back(prefix + name);
            }
        }
        ::closedir(listing);
    }
    return total;
}

qint64 fileSizeBytes(const QUrl& fileURL) {
    const QString path = fileURL.toLocalFile();
    if (!existsOnDisk(path)) {
        throw FileUtilsError(FileUtilsError::Kind::FileNotFound);
    }
    struct stat info {};
    if (::stat(systemPath(path)->constData(), &info) != 0) {
        throw FileUtilsError(FileUtilsError::Kind::FailedToGetSize,
                             QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (S_ISDIR(info.st_mode)) {
        return 0;
    }
    return static_cast<qint64>(info.st_size);
}

QString filename(const QUrl& url) {
    const QStringList parts = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Shown as the name's own bytes read as UTF-8, never as the characters
    // that carry them.
    return parts.isEmpty() ? QString() : shownText(parts.last());
}

EntryKind entryKind(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) {
        return EntryKind::missing;
    }
    const std::optional<QByteArray> native = systemPath(path);
    struct stat info {};
    if (!native || ::stat(native->constData(), &info) != 0) {
        return EntryKind::missing;
    }
    if (S_ISREG(info.st_mode)) return EntryKind::regularFile;
    if (S_ISDIR(info.st_mode)) return EntryKind::directory;
    return EntryKind::other;
}

QMimeType mimeType(const QString& path) {
    const QMimeDatabase database;
    if (entryKind(path) == EntryKind::directory) {
        return database.mimeTypeForName(QStringLiteral("inode/directory"));
    }
    if (!hasByteCharacters(path) && systemPath(path)) {
        return database.mimeTypeForFile(path);
    }
    return database.mimeTypeForFile(filename(QUrl::fromLocalFile(path)), QMimeDatabase::MatchExtension);
}

std::unique_ptr<QFile> openRegularFile(const QString& path) {
    // The status first, so that no device is opened at all; then an opening
    // that cannot wait, checked again, for an entry swapped meanwhile.
    if (entryKind(path) != EntryKind::regularFile) {
        return nullptr;
    }
    const int fd = ::open(systemPath(path)->constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

}  // namespace FileUtils
