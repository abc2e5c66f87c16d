/*
 * Keeps text, character runs and paragraph records in step, and converts them to and from a
 * QTextDocument. Appending extends the text and its runs together; endParagraph then records the
 * stretch since the previous paragraph's end, so text has to be appended before its paragraph is
 * closed. Positions are UTF-16 offsets into the one string, and substring rebases them to zero.
 */
#include "Utils/RichText/RichTextAttributedString.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

RichTextAttributedString::RichTextAttributedString(const QString& plainText) {
    // Leaves the paragraph open: there is no paragraph record yet, so toTextDocument gives such
    // text the default block format.
    append(plainText, QTextCharFormat());
}

void RichTextAttributedString::append(const QString& text, const QTextCharFormat& format) {
    if (text.isEmpty()) {
        return;
    }
    // The run is entered before the text grows, because the old size is the new run's start. "ab"
    // then "cd" gives one run 0+4 when the formats match, otherwise 0+2 and 2+2.
    if (!m_runs.isEmpty() && m_runs.last().format == format &&
        m_runs.last().start + m_runs.last().length == m_text.size()) {
        m_runs.last().length += int(text.size());
    } else {
        m_runs.append(RichTextRun{int(m_text.size()), int(text.size()), format});
    }
    m_text.append(text);
}

void RichTextAttributedString::append(QChar character, const QTextCharFormat& format) {
    if (!m_runs.isEmpty() && m_runs.last().format == format) {
        ++m_runs.last().length;
    } else {
        m_runs.append(RichTextRun{int(m_text.size()), 1, format});
    }
    m_text.append(character);
}

void RichTextAttributedString::endParagraph(const QTextBlockFormat& format, bool appendLineFeed) {
    // Measured before the line feed goes in: "abc" from 0 is recorded as start 0, length 3, and
    // the next paragraph starts at 4.
    m_paragraphs.append(RichTextParagraph{m_paragraphStart, int(m_text.size()) - m_paragraphStart, format});
    if (appendLineFeed) {
        // Reusing the last format lets the line feed join the last run instead of starting a new
        // one.
        const QTextCharFormat lineFeedFormat = m_runs.isEmpty() ? QTextCharFormat() : m_runs.last().format;
        append(QChar(u'\n'), lineFeedFormat);
    }
    m_paragraphStart = int(m_text.size());
}

RichTextAttributedString RichTextAttributedString::substring(int from, int length) const {
    RichTextAttributedString result;
    // `from` is clamped first, so the upper limit for `length` cannot be negative. For "abc\ndef",
    // substring(2, 4) ends at 6 and yields "c\nde" with paragraphs 0+1 and 2+2.
    from = std::clamp(from, 0, int(m_text.size()));
    length = std::clamp(length, 0, int(m_text.size()) - from);
    const int end = from + length;
    result.m_text = m_text.mid(from, length);
    for (const RichTextRun& run : m_runs) {
        const int runEnd = run.start + run.length;
        if (runEnd <= from || run.start >= end) {
            continue;
        }
        const int start = std::max(run.start, from);
        result.m_runs.append(RichTextRun{start - from, std::min(runEnd, end) - start, run.format});
    }
    for (const RichTextParagraph& paragraph : m_paragraphs) {
        const int paragraphEnd = paragraph.start + paragraph.length;
        // The test is `<`, not `<=`: a paragraph that ends exactly at `from` stays with length 0,
        // since its line feed can be the first character of the part.
        if (paragraph.start >= end || (paragraphEnd < from)) {
            continue;
        }
        const int start = std::max(paragraph.start, from);
        result.m_paragraphs.append(
            RichTextParagraph{start - from, std::min(paragraphEnd, end) - start, paragraph.format});
    }
    result.m_paragraphStart = int(result.m_text.size());
    return result;
}

std::unique_ptr<QTextDocument> RichTextAttributedString::toTextDocument(bool darkScheme) const {
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    QTextCursor cursor(document.get());
    const QColor label = darkScheme ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);

    // The end position counts as inside, so a line feed finds the paragraph it closes and an empty
    // paragraph is found at its start.
    auto paragraphFormatAt = [this](int position) -> QTextBlockFormat {
        for (const RichTextParagraph& paragraph : m_paragraphs) {
            if (position >= paragraph.start && position <= paragraph.start + paragraph.length) {
                return paragraph.format;
            }
        }
        return QTextBlockFormat();
    };
    cursor.setBlockFormat(paragraphFormatAt(0));

    for (const RichTextRun& run : m_runs) {
        QTextCharFormat format = run.format;
        if (format.hasProperty(QTextFormat::FontPointSize)) {
            // Sizes are logical pixels here.
            format.setProperty(QTextFormat::FontPixelSize, qRound(format.fontPointSize()));
            format.clearProperty(QTextFormat::FontPointSize);
        }
        if (format.boolProperty(adaptiveForegroundProperty)) {
            format.setForeground(label);
        }
        const QString piece = m_text.mid(run.start, run.length);
        qsizetype sliceStart = 0;
        for (qsizetype i = 0; i < piece.size(); ++i) {
            // insertText would turn a line feed into a block that inherits the previous block's
            // format; splitting here lets the new block take the format found just after the line
            // feed. In "ab\ncd" from 0 that is position 3.
            if (piece[i] == u'\n') {
                cursor.insertText(piece.mid(sliceStart, i - sliceStart), format);
                cursor.insertBlock(paragraphFormatAt(run.start + int(i) + 1), format);
                sliceStart = i + 1;
            }
        }
        cursor.insertText(piece.mid(sliceStart), format);
    }
    return document;
}

RichTextAttributedString RichTextAttributedString::fromTextDocument(const QTextDocument& document) {
    RichTextAttributedString result;
    QTextBlockFormat pending;
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A paragraph is closed when the next block starts, so line feeds stand between blocks and
        // the last one, closed after the loop, gets none.
        if (!first) {
            result.endParagraph(pending);
        }
        first = false;
        pending = block.blockFormat();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) {
                continue;
            }
            QString text = fragment.text();
            // This character stands in for embedded objects such as images; a fragment of nothing
            // else becomes empty and append ignores it.
            text.replace(QChar::ObjectReplacementCharacter, QString());
            text.replace(QChar::LineSeparator, QChar(0x2028));
            QTextCharFormat format = fragment.charFormat();
            if (format.hasProperty(QTextFormat::FontPixelSize)) {
                // Sizes are logical pixels here, kept as the point size.
                format.setFontPointSize(format.intProperty(QTextFormat::FontPixelSize));
                format.clearProperty(QTextFormat::FontPixelSize);
            }
            result.append(text, format);
        }
    }
    if (!first) {
        result.endParagraph(pending, false);
    }
    return result;
}

bool RichTextAttributedString::operator==(const RichTextAttributedString& other) const {
    if (m_text != other.m_text || m_runs.size() != other.m_runs.size()) {
        return false;
    }
    // Runs are compared pairwise, so equal text that is split into runs differently counts as
    // unequal.
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        const RichTextRun& a = m_runs[i];
        const RichTextRun& b = other.m_runs[i];
        if (a.start != b.start || a.length != b.length || !(a.format == b.format)) {
            return false;
        }
    }
    return true;
}
