/*
 * Turns the parser's tokens into formatted text. Characters enter the result in the format of the
 * current group state, while hex bytes wait in m_pendingBytes until flushBytes decodes them
 * together. The codec is looked up at that moment, so the bytes must be flushed before the state's
 * font changes. The character format is rebuilt only after markFormatChanged or a new table
 * revision, so the parser has to mark its changes to the character fields.
 */
#include "Utils/RichText/RtfTextBuilder.h"

void RtfTextBuilder::appendText(QChar character) {
    // A line feed can come out of decoded hex bytes; it ends the paragraph instead of entering the
    // text.
    if (character == u'\n') {
        endParagraph();
        return;
    }
    m_result.string.append(character, currentCharFormat());
    m_paragraphHasContent = true;
}

void RtfTextBuilder::appendString(const QString& text) {
    for (const QChar c : text) {
        appendText(c);
    }
}

void RtfTextBuilder::appendRun(const QString& text) {
    m_result.string.append(text, currentCharFormat());
    m_paragraphHasContent = true;
}

void RtfTextBuilder::flushBytes() {
    if (m_pendingBytes.isEmpty()) {
        return;
    }
    const QString text = m_codePages.decode(currentCodec(), m_pendingBytes);
    m_pendingBytes.clear();
    for (const QChar c : text) {
        // Dropped so that a decoded CR LF pair ends one paragraph, through its line feed alone.
        if (c == u'\r') continue;
        appendText(c);
    }
}

void RtfTextBuilder::endParagraph() {
    // The line feed takes the current character format.
    currentCharFormat();
    m_result.string.endParagraph(currentBlockFormat(), true);
    m_paragraphHasContent = false;
}

void RtfTextBuilder::endLastParagraph() {
    if (m_paragraphHasContent) {
        m_result.string.endParagraph(currentBlockFormat(), false);
        m_paragraphHasContent = false;
    }
}

QByteArray RtfTextBuilder::currentCodec() const {
    const RtfTables::Font* font = m_tables.font(m_state.font);
    if (font && !font->codec.isEmpty()) {
        return font->codec;
    }
    return m_codePages.documentCodec();
}

QTextCharFormat RtfTextBuilder::currentCharFormat() {
    // Formats hold names and colours copied from the tables, but the cache key holds only their
    // numbers, so a table change makes cached formats stale.
    if (m_tables.revision() != m_tablesRevision) {
        m_tablesRevision = m_tables.revision();
        m_formatCache.clear();
        m_formatDirty = true;
    }
    if (!m_formatDirty) {
        return m_format;
    }
    m_formatDirty = false;
    // Documents switch between a handful of formats many times: build each once.
    const quint64 key = (quint64(quint16(m_state.font)) << 48) | (quint64(quint16(m_state.halfPoints)) << 32) |
                        (quint64(quint8(m_state.foreground)) << 24) | (quint64(quint8(m_state.background)) << 16) |
                        (quint64(m_state.bold) << 0) | (quint64(m_state.italic) << 1) |
                        (quint64(m_state.underline) << 2) | (quint64(m_state.strike) << 3) |
                        (quint64(m_state.script + 1) << 4);
    // Only values that fit their bits in the key are cached: colour 256 would be cut to 0 and
    // share the entry of "auto". Font -1 is packed as 65535, which is why font 65535 itself is
    // left out.
    const bool cacheable = m_state.font >= -1 && m_state.font < 65535 && m_state.halfPoints < 65536 &&
                           m_state.foreground < 256 && m_state.background < 256;
    if (cacheable) {
        if (const auto found = m_formatCache.constFind(key); found != m_formatCache.cend()) {
            m_format = found.value();
            return m_format;
        }
    }
    QTextCharFormat format;
    const RtfTables::Font* font = m_tables.font(m_state.font);
    // Text in no known font is shown in the reader's default face.
    const QString family = font && !font->name.isEmpty() ? font->name : QStringLiteral("Helvetica");
    format.setFontFamilies(QStringList{family});
    format.setFontPointSize(m_state.halfPoints / 2.0);
    if (m_state.bold) format.setFontWeight(QFont::Bold);
    if (m_state.italic) format.setFontItalic(true);
    if (m_state.underline) format.setFontUnderline(true);
    if (m_state.strike) format.setFontStrikeOut(true);
    if (m_state.script > 0) format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (m_state.script < 0) format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // Index 0 is always "auto"; an index past the table's end gives an invalid colour and is left
    // unset too.
    if (const QColor foreground = m_tables.color(m_state.foreground); m_state.foreground > 0 && foreground.isValid()) {
        format.setForeground(foreground);
    }
    if (const QColor background = m_tables.color(m_state.background); m_state.background > 0 && background.isValid()) {
        format.setBackground(background);
    }
    m_format = format;
    if (cacheable) {
        m_formatCache.insert(key, format);
    }
    return m_format;
}

QTextBlockFormat RtfTextBuilder::currentBlockFormat() const {
    QTextBlockFormat format;
    format.setAlignment(m_state.alignment);
    constexpr double twipsPerPixel = 20.0;  // a point is a logical pixel
    // For example, 720 twips give a margin of 36.
    if (m_state.leftIndent) format.setLeftMargin(m_state.leftIndent / twipsPerPixel);
    if (m_state.rightIndent) format.setRightMargin(m_state.rightIndent / twipsPerPixel);
    if (m_state.firstIndent) format.setTextIndent(m_state.firstIndent / twipsPerPixel);
    if (m_state.spaceBefore) format.setTopMargin(m_state.spaceBefore / twipsPerPixel);
    if (m_state.spaceAfter) format.setBottomMargin(m_state.spaceAfter / twipsPerPixel);
    return format;
}
