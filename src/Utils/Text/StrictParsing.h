#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Locale-independent readings of outside text that accept only the whole input.
namespace StrictParsing {

// A decimal number ("12.5", "1e3"; no blanks, no sign "+"), whatever the C locale.
std::optional<double> wholeNumber(const QString& text);

// The bytes as text when they are valid UTF-8.
std::optional<QString> utf8Text(const QByteArray& bytes);

}  // namespace StrictParsing
