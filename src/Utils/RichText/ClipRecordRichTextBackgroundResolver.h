/*
 * Declares the lookups behind the choice of a background, with inputs that narrow from a whole
 * string or HTML source, through a parsed document, to CSS text and a single colour component. A
 * lookup that may find nothing returns an optional, so a missing value stays distinct from a found
 * one. Results that carry flags beside the colour use the structs of the resolved style header.
 */
#pragma once

#include "Utils/RichText/ClipRecordRichTextAttributedStringResolver.h"
#include "Utils/RichText/ClipRecordRichTextResolvedStyle.h"
#include "Utils/RichText/RichTextHtmlDocument.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// Which background a rich text is drawn on: the document's own, else a
// readability grey when the text carries colours, else none.
namespace ClipRecordRichTextBackgroundResolver {

// Having no background is not an empty return here: the style comes back with its backgroundColor
// unset, so callers must test that field.
ClipRecordRichTextResolvedStyle resolvedStyle(const RichTextAttributedString& string, const QString& richText,
                                              RichTextFormat format,
                                              const std::optional<RichTextDocumentAttributes>& documentAttributes);

// The steps, exposed for the detail view's HTML path and for tests.
std::optional<ClipRecordRichTextResolvedBackground> htmlBackground(const QString& html);
std::optional<ClipRecordRichTextResolvedBackground> attributedBackground(
    const RichTextAttributedString& string, const std::optional<RichTextDocumentAttributes>& documentAttributes,
    bool dominantBackgroundAffectsFooter);
// Gives a bare colour, without the fallback and footer flags that attributedBackground and
// htmlBackground return with theirs.
std::optional<QColor> dominantAttributedBackgroundColor(const RichTextAttributedString& string);
std::optional<ClipRecordRichTextResolvedBackground> dominantElementBackground(const RichTextHtmlDocument& document);
std::optional<QColor> pageLevelInlineBackgroundColor(const RichTextHtmlDocument& document);
std::optional<QColor> pageLevelStyleBackgroundColor(const RichTextHtmlDocument& document);
// Takes CSS text itself, where the overload above takes a parsed document.
std::optional<QColor> pageLevelStyleBackgroundColor(const QString& css);
std::optional<QColor> backgroundColorInStyleDeclaration(const QString& declaration);
std::optional<QString> inlineStyleValue(const QString& name, const RichTextHtmlDocument::Element& element);
std::optional<QString> styleDeclarationValue(const QString& name, const QStringList& declarations);
std::optional<QColor> cssColor(const QString& text);
std::optional<QColor> exactCSSColor(const QString& text);
std::optional<QColor> cssRGBColor(const QString& text);
std::optional<double> cssRGBComponent(const QString& text);
std::optional<QColor> namedCSSColor(const QString& name);
QString colorKey(const QColor& color);

}  // namespace ClipRecordRichTextBackgroundResolver
