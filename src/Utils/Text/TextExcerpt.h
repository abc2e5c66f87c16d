#pragma once

#include <QString>
#include <QStringView>

// How much of a text a view lays out. Qt lays out a paragraph whole, and one
// very long line (a minified file, an encoded blob) takes it seconds to
// minutes; a text of many megabytes costs as much in building its document.
// Such a text is shown by its beginning, with a note that it is cut; copying,
// pasting and the conversions still use all of it. Search reads only its
// first 64 KiB, shown or not.
namespace TextExcerpt {

// At most this many UTF-16 units are shown...
inline constexpr qsizetype maxLength = 256 * 1024;
// ...and no line (the stretch between two line or paragraph breaks) longer than this.
inline constexpr qsizetype maxLineLength = 10000;

// The length of the beginning of `text` that is shown: all of it when the text
// keeps both bounds, else up to where the first bound is reached, never inside
// a user-perceived character.
qsizetype shownLength(QStringView text, qsizetype maxTotal = maxLength, qsizetype maxLine = maxLineLength);

// The beginning of `text` that is shown.
QString shown(const QString& text);

}  // namespace TextExcerpt
