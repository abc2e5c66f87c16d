#pragma once

#include "Utils/RichText/ClipRecordRichTextAttributedStringResolver.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <optional>

// The font fallback of rich text: runs without a font get the 14-pixel system
// font, and runs in the readers' default faces (Helvetica for RTF, Times or
// Courier for HTML) get the system font unless the source declares them.
// Text from a monospaced source gets the monospaced system font instead.
namespace ClipRecordRichTextFontResolver {

inline constexpr double defaultFontSize = 14;
inline constexpr double minimumReplacedFontSize = 11;

RichTextAttributedString fallbackFontAttributedString(const RichTextAttributedString& string,
                                                      const std::optional<QString>& richText,
                                                      std::optional<RichTextFormat> format,
                                                      bool isMonospaced);

// Helpers, exposed for tests.
QStringList capturedGroups(const QString& pattern, const QString& text);
QString normalizedFamilyName(const QString& name);
QSet<QString> cssFontFamilies(const QString& value);
QSet<QString> cssFontShorthandFamilies(const QString& value);
QSet<QString> htmlDeclaredFontFamilies(const QString& html);
QSet<QString> rtfDeclaredFontFamilies(const QString& rtf);
QSet<QString> fontFamilyCandidates(const QTextCharFormat& font);
bool declaredFontFamiliesContain(const QTextCharFormat& font, const QSet<QString>& declared);

// The system font (or the monospaced one) as a character format.
void applySystemFont(QTextCharFormat& format, double size, bool semibold, bool italic, bool monospaced);
QString systemFontFamily(bool monospaced);

}  // namespace ClipRecordRichTextFontResolver
