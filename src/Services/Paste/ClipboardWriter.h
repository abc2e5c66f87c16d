#pragma once

#include "Models/RichTextFormat.h"
#include "Platform/Clipboard/Clipboard.h"

#include <QString>
#include <QStringList>

#include <optional>

// The clipboard formats in which a clip's content is offered to other
// applications, by kind. Used for clipboard writes and for dragged cards.
namespace ClipboardWriter {

// The text as text/plain (served as UTF8_STRING and the other text targets).
ClipboardContent textContent(const QString& text);

// The image file's own bytes under its type and, unless it is a PNG already, a
// PNG of it; none when the file holds no image we can decode.
std::optional<ClipboardContent> imageContent(const QString& filePath);

// RTF under text/rtf, or HTML under text/html, with the plain text beside it
// when there is one (Linux applications rarely accept rich text alone).
ClipboardContent richTextContent(const QString& richText, RichTextFormat format, const QString& plainText);

// The files as text/uri-list, then under the GNOME and the MATE copied-files
// types, whose URLs escape the names' own bytes, and their paths as text: the
// names' bytes read as UTF-8, a byte that is not UTF-8 as U+FFFD.
ClipboardContent filesContent(const QStringList& paths);

}  // namespace ClipboardWriter
