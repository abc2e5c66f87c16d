#pragma once

#include "Utils/RichText/RichTextAttributedString.h"

#include <QString>

#include <optional>

// Reads RTF into formatted text: code pages (single- and double-byte), font
// and colour tables, character and paragraph formats, Unicode escapes with
// their skip counts, background runs and the document background. Groups it
// does not know are skipped.
class RtfReader {
public:
    struct Result {
        RichTextAttributedString string;
        RichTextDocumentAttributes documentAttributes;
    };

    // Nothing when the text is not RTF (it must start with "{\rtf").
    static std::optional<Result> read(const QString& rtf);

    // The text codec name for a Windows code page or an RTF font charset.
    static QByteArray codecNameForCodePage(int codePage);
    static QByteArray codecNameForCharset(int charset);
};
