#include "Utils/FileUtils.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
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
QString resolvingSymlinks(const QString& cleanAbsolutePath) {
    const QString canonical = QFileInfo(cleanAbsolutePath).canonicalFilePath();
    if (!canonical.isEmpty()) {
        return canonical;
    }
    const qsizetype slash = cleanAbsolutePath.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0) {
        return cleanAbsolutePath;
    }
    const QString parent = resolvingSymlinks(cleanAbsolutePath.left(slash));
    const QString name = cleanAbsolutePath.mid(slash + 1);
    return parent == QLatin1String("/") ? parent + name : parent + QLatin1Char('/') + name;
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
    const QString absolute = QDir::current().absoluteFilePath(expandedTilde(path));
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
        if (QFileInfo::exists(whole)) return whole;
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

qint64 directorySize(const QUrl& folderURL) {
    const QString path = folderURL.toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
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
    if (path.isEmpty() || !QFileInfo::exists(path)) {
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
