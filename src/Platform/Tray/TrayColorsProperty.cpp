/*
 * Checks the whole property before building a colour from it, so a malformed value gives none, not
 * a partial colour.
 */
#include "Platform/Tray/TrayColorsProperty.h"

#include <cstring>

namespace TrayColorsProperty {

namespace {
constexpr quint32 kCardinal = 6;  // XCB_ATOM_CARDINAL, predefined by the protocol
constexpr int kValues = 12;
}  // namespace

std::optional<QColor> normalColor(quint32 type, int format, const QByteArray& value) {
    if (type != kCardinal || format != 32 || value.size() != kValues * int(sizeof(quint32))) {
        return std::nullopt;
    }
    quint32 values[kValues];
    std::memcpy(values, value.constData(), sizeof values);
    for (quint32 component : values) {
        // All twelve are checked, though three are used; the quint16 casts below would turn 65536
        // into 0.
        if (component > 0xffff) {
            return std::nullopt;
        }
    }
    return QColor::fromRgba64(quint16(values[0]), quint16(values[1]), quint16(values[2]));
}

}  // namespace TrayColorsProperty
