#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUuid>

#include <optional>

// Files of image clips captured as bytes: one file per clip in the folder
// "PasteboardImages" of the support folder, named "<UPPER-CASE UUID>.<ext>".
// Image clips captured from a file refer to that file and never come here.
class ImageFileStorage {
public:
    // The process-wide store; making it creates its folder (a failure is ignored).
    static ImageFileStorage& shared();

    // A store over another folder (tests); the folder is created.
    explicit ImageFileStorage(const QString& storageDirectory);

    // Writes the bytes unchanged, atomically. The extension is the given format's
    // (a lower-case extension such as "png" or "jpg"), else the one detected in
    // the bytes, else "image". Returns the file's path, or none after a logged
    // error, whose description goes to `error` when given.
    std::optional<QString> saveImageData(const QByteArray& bytes, const QUuid& id,
                                         const std::optional<QString>& formatExtension,
                                         QString* error = nullptr) const;

    // Writes a PNG encoding of the image as "<UUID>.png"; the path, or none.
    std::optional<QString> saveImage(const QImage& image, const QUuid& id, QString* error = nullptr) const;

    // Removes the file at the path when it lies directly in the store's folder
    // (after removing "." and ".." segments); any other path is left alone.
    void deleteManagedImage(const QString& path) const;

    // Removes a clip's own managed file: only a file directly in the store's
    // folder whose name is the clip's UUID followed by an extension. An image
    // clip that refers to a file anywhere else, or to another clip's file, keeps
    // it. Returns whether a file was removed.
    bool removeManagedImage(const QUuid& recordId, const QString& imageFilePath) const;

    const QString& storageDirectory() const { return m_storageDir; }

private:
    QString filePath(const QUuid& id, const QString& extension) const;
    std::optional<QString> write(const QByteArray& bytes, const QUuid& id, const QString& extension,
                                 QString* error) const;
    // The path with "." and ".." removed when it lies directly in the folder.
    std::optional<QString> managedPath(const QString& path) const;

    QString m_storageDir;
};
