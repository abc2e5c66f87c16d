#pragma once

#include <QByteArray>
#include <optional>

// Recognises ICO bytes and re-encodes one of the icon's images as PNG.
class IcoImageUtils {
public:
    static bool isICOFormat(const QByteArray& data);
    // The image nearest the first of 16, 32, 48, 64, 128 and 256 pixels that
    // the icon can serve, as PNG; none when no image of the icon decodes.
    static std::optional<QByteArray> convertICOToPNG(const QByteArray& data);
};
