/*
 * Turns RTF or HTML into one attributed string plus the attributes of the whole document. RTF goes
 * through RtfReader and can fail. HTML goes through a temporary QTextDocument and yields a result
 * for any input, with the document background taken from the root frame.
 */
#include "Utils/RichText/ClipRecordRichTextAttributedStringResolver.h"

#include "Utils/Html/HtmlParseBound.h"
#include "Utils/RichText/RtfReader.h"

#include <QTextDocument>
#include <QTextFrame>

namespace ClipRecordRichTextAttributedStringResolver {

std::optional<ClipRecordRichTextResolvedAttributedString> attributedString(const QString& text,
                                                                           RichTextFormat format) {
    if (format == RichTextFormat::rtf) {
        auto result = RtfReader::read(text);
        if (!result) {
            return std::nullopt;
        }
        return ClipRecordRichTextResolvedAttributedString{std::move(result->string),
                                                          std::move(result->documentAttributes)};
    }
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    // Qt's reader nests without limit: deep markup is read up to the bound.
    document.setHtml(HtmlParseBound::bounded(text));
    RichTextDocumentAttributes attributes;
    const QTextFrameFormat frame = document.rootFrame()->frameFormat();
    // The colour stays unset unless the frame has a brush with a style, so callers can tell a
    // missing background from a white one.
    if (frame.hasProperty(QTextFormat::BackgroundBrush) && frame.background().style() != Qt::NoBrush) {
        attributes.backgroundColor = frame.background().color();
    }
    return ClipRecordRichTextResolvedAttributedString{RichTextAttributedString::fromTextDocument(document),
                                                      attributes};
}

}  // namespace ClipRecordRichTextAttributedStringResolver
