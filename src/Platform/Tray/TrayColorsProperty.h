#pragma once

#include <QByteArray>
#include <QColor>

#include <optional>

// An XEmbed tray manager's _NET_SYSTEM_TRAY_COLORS: twelve CARDINALs, the
// red, green and blue (each 0 to 65535) of the normal, error, warning and
// success colours its items should draw in.
namespace TrayColorsProperty {

// The normal colour, from the property as the X server hands it over (its
// type atom, format and the values in this client's byte order). None for
// anything but twelve 32-bit CARDINALs in range.
std::optional<QColor> normalColor(quint32 type, int format, const QByteArray& value);

}  // namespace TrayColorsProperty
