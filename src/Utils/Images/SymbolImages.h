#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

// The symbol images the views name ("globe", "trash", "questionmark.circle",
// ...), drawn from our own SVGs under ":/symbols/". One name table with a
// fallback: a name without a drawing gives the question-mark symbol.
namespace SymbolImages {

// Whether a drawing exists for the name.
bool contains(const QString& name);

// The symbol at `size` logical pixels square (drawn at the screen's pixel
// ratio), tinted with `tint` when given.
QImage image(const QString& name, int size, std::optional<QColor> tint = std::nullopt);

}  // namespace SymbolImages
