#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>

#include <memory>
#include <optional>

class QTextDocument;

// One stretch of text with one character format.
struct RichTextRun {
    int start = 0;
    int length = 0;
    QTextCharFormat format;
};

// One paragraph with its block format; `length` excludes its line feed.
struct RichTextParagraph {
    int start = 0;
    int length = 0;
    QTextBlockFormat format;
};

// Text with character and paragraph formats, as the rich-text readers make it
// and the card and detail views draw it. Paragraphs are separated by "\n";
// a line break inside a paragraph is U+2028. The runs cover the whole text in
// order. Character formats follow these conventions:
// - a font is present when the format has a font family; sizes are in logical
//   pixels, stored as the format's point size;
// - a run coloured with `adaptiveForegroundProperty` takes the label colour of
//   the scheme it is drawn in (dark on light, light on dark).
class RichTextAttributedString {
public:
    static constexpr int adaptiveForegroundProperty = QTextFormat::UserProperty + 1;

    RichTextAttributedString() = default;
    explicit RichTextAttributedString(const QString& plainText);

    const QString& text() const { return m_text; }
    const QList<RichTextRun>& runs() const { return m_runs; }
    const QList<RichTextParagraph>& paragraphs() const { return m_paragraphs; }
    int length() const { return int(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // Appends text in a format; joins it to the last run when the formats match.
    void append(const QString& text, const QTextCharFormat& format);
    void append(QChar character, const QTextCharFormat& format);
    // Closes the paragraph that ends at the current end of the text.
    void endParagraph(const QTextBlockFormat& format, bool appendLineFeed = true);

    // The part from `from` of `length` UTF-16 units, formats included.
    RichTextAttributedString substring(int from, int length) const;

    // Calls `change` for every run, which may edit the run's format in place.
    template <typename Function>
    void modifyRuns(Function change) {
        for (RichTextRun& run : m_runs) {
            change(run);
        }
    }

    // A document for drawing, with adaptive colours resolved for the scheme.
    std::unique_ptr<QTextDocument> toTextDocument(bool darkScheme) const;
    static RichTextAttributedString fromTextDocument(const QTextDocument& document);

    bool operator==(const RichTextAttributedString& other) const;

private:
    QString m_text;
    QList<RichTextRun> m_runs;
    QList<RichTextParagraph> m_paragraphs;
    int m_paragraphStart = 0;
};

// What a reader reports about the document as a whole.
struct RichTextDocumentAttributes {
    std::optional<QColor> backgroundColor;
};
