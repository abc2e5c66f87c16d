#pragma once

#include <QByteArray>
#include <QString>

// How much of an HTML text the tree builders (gumbo, Qt's rich-text reader)
// are given. Their work grows with the square of the nesting depth and of the
// attributes of one tag, and their clean-up recurses, so a hostile page of a
// few hundred kilobytes could take minutes and gigabytes or overflow the
// stack. One linear scan finds where the text passes either bound; the
// readers take the text before that point. Real pages stay far below both.
namespace HtmlParseBound {

// Elements open at once, counted as the tree builder will see them: an end
// tag closes only an element that is open, and a misnested end tag of a
// formatting element (which the parser answers by cloning elements) closes
// nothing. Browsers stop nesting at about the same depth.
inline constexpr int kMaxDepth = 512;
// Attributes of one tag.
inline constexpr int kMaxAttributes = 256;

// Length of the prefix of the UTF-8 text that stays within the bounds: the
// whole text, or the position of the first tag that would pass one of them.
// A comment, tag or text element left open at the end is cut off as well:
// nothing after its start would be markup.
qsizetype boundedLength(const QByteArray& utf8, int maxDepth = kMaxDepth, int maxAttributes = kMaxAttributes);

// The same for a text: the text itself, or its part before that tag.
QString bounded(const QString& html, int maxDepth = kMaxDepth, int maxAttributes = kMaxAttributes);

}  // namespace HtmlParseBound
