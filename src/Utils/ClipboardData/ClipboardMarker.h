#pragma once

#include "Platform/Clipboard/Clipboard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The private clipboard type that tags everything this application writes to
// the clipboard itself, so the monitor never records its own writes.
namespace ClipboardMarker {

// The application id followed by "/skip-log".
const QString& markerType();
// The bytes of "pelu".
const QByteArray& payload();
// The marker as a format to add to a write.
ClipboardFormat format();

// Whether the clipboard offers the marker type; its payload is not compared.
bool hasMarker(Clipboard& clipboard);
bool hasMarker(const QStringList& types);

}  // namespace ClipboardMarker
