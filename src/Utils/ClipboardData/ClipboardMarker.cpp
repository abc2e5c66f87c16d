/*
 * Builds the marker format from a fixed type name and payload, and recognises it by type name; the
 * clipboard overload hands its type list to the list overload.
 */
#include "Utils/ClipboardData/ClipboardMarker.h"

#include "Base/Constants.h"

namespace ClipboardMarker {

const QString& markerType() {
    static const QString type = Constants::appId() + QStringLiteral("/skip-log");
    return type;
}

const QByteArray& payload() {
    static const QByteArray bytes("pelu");
    return bytes;
}

ClipboardFormat format() {
    return {markerType(), payload()};
}

bool hasMarker(Clipboard& clipboard) {
    return hasMarker(clipboard.types());
}

bool hasMarker(const QStringList& types) {
    return types.contains(markerType());
}

}  // namespace ClipboardMarker
