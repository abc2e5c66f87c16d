#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <variant>

// What an image capture hands the clip store: image bytes from the clipboard
// (stored as a managed file), or the path of one image file (a plain path,
// already converted from its URL; the clip refers to the file where it lies).
class ImageInput {
public:
    static ImageInput fromData(QByteArray bytes) { return ImageInput(std::move(bytes)); }
    static ImageInput fromFilePath(QString path) { return ImageInput(std::move(path)); }

    bool isData() const { return std::holds_alternative<QByteArray>(m_payload); }
    bool isFilePath() const { return std::holds_alternative<QString>(m_payload); }
    // The bytes of a data input (empty for a file path), the path of a file input.
    const QByteArray& data() const;
    const QString& filePath() const;

private:
    explicit ImageInput(QByteArray bytes) : m_payload(std::move(bytes)) {}
    explicit ImageInput(QString path) : m_payload(std::move(path)) {}

    std::variant<QByteArray, QString> m_payload;
};

inline const QByteArray& ImageInput::data() const {
    static const QByteArray none;
    const auto* bytes = std::get_if<QByteArray>(&m_payload);
    return bytes ? *bytes : none;
}

inline const QString& ImageInput::filePath() const {
    static const QString none;
    const auto* path = std::get_if<QString>(&m_payload);
    return path ? *path : none;
}
