#include "Utils/FileUtils.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fts.h>
#include <optional>
#include <sys/stat.h>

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

// Resolves symbolic links of the longest prefix of an absolute, clean path that
// exists; the missing rest is appended unchanged. A loop counts as missing.
// Iterative and bounded: a path of PATH_MAX bytes or more names no file and is
// returned as it is, so a hostile file list costs a few system calls at most.
QString resolvingSymlinks(const QString& cleanAbsolutePath) {
    const QByteArray native = QFile::encodeName(cleanAbsolutePath);
    if (native.isEmpty() || native.front() != '/' || native.size() >= PATH_MAX) {
        return cleanAbsolutePath;
    }
    char buffer[PATH_MAX];
    if (::realpath(native.constData(), buffer)) {
        return QFile::decodeName(buffer);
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
    return QFile::decodeName(resolvedPrefix + native.mid(ends.at(low - 1)));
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

QUrl normalizedFromPlainPath(const QString& path) {
    // Only a leading "/" makes a path absolute on disk. Qt would also take
    // ":/..." as absolute (its built-in resources); here it is a relative name.
    QString absolute = expandedTilde(path);
    if (!absolute.startsWith(QLatin1Char('/'))) {
        absolute = QDir::currentPath() + QLatin1Char('/') + absolute;
    }
    return QUrl::fromLocalFile(resolvingSymlinks(QDir::cleanPath(absolute)));
}

// A local file URL's path, decoded once; none for other URLs.
std::optional<QString> localPathOf(const QUrl& url) {
    if (!url.isValid() || !url.isLocalFile()) {
        return std::nullopt;
    }
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    // A "#" or "?" that a program left unescaped in a file name parses as a
    // fragment or query; give the name back when that file exists.
    if (url.hasQuery() || url.hasFragment()) {
        QString whole = path;
        if (url.hasQuery()) whole += QLatin1Char('?') + url.query(QUrl::FullyDecoded);
        if (url.hasFragment()) whole += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
        if (existsOnDisk(whole)) return whole;
    }
    return path;
}

}  // namespace

QUrl normalizedFileURL(const QString& pathText) {
    if (pathText.startsWith(QLatin1String("file://"))) {
        if (const auto path = localPathOf(QUrl(pathText, QUrl::StrictMode))) {
            return normalizedFromPlainPath(*path);
        }
    }
    return normalizedFromPlainPath(pathText);
}

QUrl normalizedFileURL(const QUrl& url) {
    if (const auto path = localPathOf(url)) {
        return normalizedFromPlainPath(*path);
    }
    return normalizedFromPlainPath(url.toString());
}

QString normalizedFilePath(const QString& pathText) {
    return normalizedFileURL(pathText).toLocalFile();
}

bool existsOnDisk(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) {
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    return native.size() < PATH_MAX && ::stat(native.constData(), &info) == 0;
}

qint64 directorySize(const QUrl& folderURL) {
    const QString path = folderURL.toLocalFile();
    if (!existsOnDisk(path)) {
        throw FileUtilsError(FileUtilsError::Kind::FileNotFound);
    }
    QByteArray native = QFile::encodeName(path);
    char* roots[] = {native.data(), nullptr};
    // Physical walk: symbolic links are listed, never followed, so a link loop
    // cannot make the walk endless. Only the root itself is followed.
    FTS* walk = fts_open(roots, FTS_PHYSICAL | FTS_COMFOLLOW | FTS_NOCHDIR, nullptr);
    if (!walk) {
        return 0;
    }
    qint64 total = 0;
    while (FTSENT* entry = fts_read(walk)) {
        if (entry->fts_info == FTS_F && entry->fts_statp) {
            total += static_cast<qint64>(entry->fts_statp->st_size);
        }
    }
    fts_close(walk);
    return total;
}

qint64 fileSizeBytes(const QUrl& fileURL) {
    const QString path = fileURL.toLocalFile();
    if (!existsOnDisk(path)) {
        throw FileUtilsError(FileUtilsError::Kind::FileNotFound);
    }
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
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
    return parts.isEmpty() ? QString() : parts.last();
}

}  // namespace FileUtils
