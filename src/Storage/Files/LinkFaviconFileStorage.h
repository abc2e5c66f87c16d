#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUuid>

#include <optional>

class ImageRenderCache;

// Favicons of link clips as PNG files: "<root>/<UPPER-CASE UUID>/favicon.png",
// root being the folder "LinkFavicons" of the support folder. The clip keeps
// the file's path; the folder goes with the clip.
class LinkFaviconFileStorage {
public:
    // The process-wide store; making it creates the root folder (failure ignored).
    static LinkFaviconFileStorage& shared();

    // A store over another root folder and image cache (tests; the cache may
    // be null); the folder is created.
    explicit LinkFaviconFileStorage(const QString& rootDirectory,
                                    ImageRenderCache* imageCache = nullptr);

    // Writes the image as the clip's "favicon.png" (atomically, replacing an
    // earlier one) and returns the file's path; none on any failure.
    std::optional<QString> saveFavicon(const QImage& image, const QUuid& recordId) const;

    // Evicts the clip's favicon from the decoded-image cache and removes its
    // folder with everything in it. Errors are ignored; nothing outside the
    // root folder is touched.
    void deleteFavicon(const QUuid& recordId) const;

    // The decoded-image cache key of a favicon file: "link-favicon-file:" + path.
    static QString cacheKey(const QString& path);

    QString folderPath(const QUuid& recordId) const;
    QString faviconPath(const QUuid& recordId) const;
    const QString& rootDirectory() const { return m_rootDir; }

private:
    static std::optional<QByteArray> pngData(const QImage& image);

    QString m_rootDir;
    ImageRenderCache* m_imageCache = nullptr;
};
