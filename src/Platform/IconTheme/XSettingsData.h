#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The settings a desktop's settings daemon publishes on the X server, in the
// binary form of the _XSETTINGS_SETTINGS property: a byte-order byte, a
// serial and a count, then each setting as its type (integer, string or
// colour), name, serial and value, every part padded to four bytes.
namespace XSettingsData {

// The string setting of that name; none when the data does not hold it, holds
// it with another type, or is cut short or malformed.
std::optional<QString> stringValue(const QByteArray& data, const QByteArray& name);

}  // namespace XSettingsData
