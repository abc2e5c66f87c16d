/*
 * Searches HTML for a text colour of its own, in the order style attributes, color attributes,
 * style sheets, and stops at the first hit. Markup that yields no parse tree is searched as raw
 * text instead.
 */
#include "Utils/RichText/ClipRecordRichTextTextColorResolver.h"

#include "Utils/RichText/RichTextHtmlDocument.h"

#include <QRegularExpression>

namespace ClipRecordRichTextTextColorResolver {

bool htmlHasDeclaredTextColor(const QString& html) {
    // The name must follow the start, ";" or "{", so "margin:0; color:red" and "p{color:red}"
    // match while "background-color:red" does not.
    static const QRegularExpression declaredColor(QStringLiteral(R"((?is)(^|[;{])\s*color\s*:)"));
    const auto document = RichTextHtmlDocument::parse(html);
    if (!document) {
        return declaredColor.match(html).hasMatch();
    }
    if (const auto styled = document->select(QStringLiteral("[style]"))) {
        for (const auto& element : *styled) {
            if (declaredColor.match(element.attribute(QStringLiteral("style"))).hasMatch()) {
                return true;
            }
        }
    }
    if (const auto coloured = document->select(QStringLiteral("[color], font[color]")); coloured && !coloured->isEmpty()) {
        return true;
    }
    if (const auto styles = document->select(QStringLiteral("style"))) {
        for (const auto& element : *styles) {
            if (declaredColor.match(element.innerHtml()).hasMatch()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace ClipRecordRichTextTextColorResolver
