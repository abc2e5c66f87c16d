#pragma once

#include "Utils/RichText/RtfCodePages.h"
#include "Utils/RichText/RtfGroupState.h"
#include "Utils/RichText/RtfReader.h"
#include "Utils/RichText/RtfTables.h"

#include <QHash>
#include <QTextBlockFormat>
#include <QTextCharFormat>

// Builds the reader's result: characters in the format of the group in force,
// hex bytes decoded in the current font's code page, and paragraphs ended
// with the paragraph format in force.
class RtfTextBuilder {
public:
    // `state` is the parser's current group state, read at every append.
    RtfTextBuilder(const RtfGroupState& state, const RtfTables& tables, RtfCodePages& codePages)
        : m_state(state), m_tables(tables), m_codePages(codePages) {}

    void appendText(QChar character);
    void appendString(const QString& text);
    // A stretch of plain text, with no line ends in it.
    void appendRun(const QString& text);
    // A hex byte, kept until the next other token decodes it with the rest.
    void appendByte(char byte) { m_pendingBytes.append(byte); }
    void flushBytes();

    void endParagraph();
    // The document ends: its last paragraph, when it has content, keeps its
    // own format and gets no line feed.
    void endLastParagraph();

    // The group state's character format changed.
    void markFormatChanged() { m_formatDirty = true; }

    void setDocumentBackground(const QColor& color) { m_result.documentAttributes.backgroundColor = color; }
    RtfReader::Result takeResult() { return std::move(m_result); }

private:
    QTextCharFormat currentCharFormat();
    QTextBlockFormat currentBlockFormat() const;
    QByteArray currentCodec() const;

    const RtfGroupState& m_state;
    const RtfTables& m_tables;
    RtfCodePages& m_codePages;

    RtfReader::Result m_result;
    QByteArray m_pendingBytes;
    bool m_paragraphHasContent = false;
    bool m_formatDirty = true;
    QTextCharFormat m_format;
    QHash<quint64, QTextCharFormat> m_formatCache;  // cleared when a table changes
    int m_tablesRevision = 0;
};
