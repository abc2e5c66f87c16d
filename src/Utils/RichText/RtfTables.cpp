/*
 * Collects the font and colour tables while the document is read and answers lookups by number.
 * Control words set the parts of a pending entry, and the semicolon stores it and resets those
 * parts. m_revision rises whenever a stored table changes, so that formats built from older
 * contents can be dropped.
 */
#include "Utils/RichText/RtfTables.h"

#include "Utils/RichText/RtfReader.h"

#include <algorithm>

void RtfTables::fontTableWord(RtfControlWord word, bool hasParameter, int parameter) {
    if (word == RtfControlWord::f && hasParameter) {
        // A name still pending belongs to the previous font and must be stored before the number
        // is replaced.
        if (!m_fontName.isEmpty()) {
            finishFontEntry();
        }
        m_fontNumber = parameter;
        m_fontCharset = -1;
    } else if (word == RtfControlWord::fcharset && hasParameter) {
        m_fontCharset = parameter;
    } else if (word == RtfControlWord::cpg && hasParameter) {
        // The offset keeps code pages apart from charsets and from -1 (none): 1251 becomes -2251,
        // and finishFontEntry turns it back.
        m_fontCharset = -1000 - parameter;  // an explicit code page
    }
}

void RtfTables::fontTableCharacter(QChar character) {
    if (character == u';') {
        finishFontEntry();
        return;
    }
    takeFontBytes();
    m_fontName.append(character);
}

void RtfTables::takeFontBytes() {
    if (m_fontBytes.isEmpty()) {
        return;
    }
    const QByteArray codec =
        m_fontCharset >= 0 ? RtfReader::codecNameForCharset(m_fontCharset) : m_codePages.documentCodec();
    m_fontName += m_codePages.decode(codec, m_fontBytes);
    m_fontBytes.clear();
}

void RtfTables::finishFontEntry() {
    takeFontBytes();
    if (m_fontNumber >= 0) {
        Font entry;
        entry.name = m_fontName.trimmed();
        if (m_fontCharset <= -1000) {
            entry.codec = RtfReader::codecNameForCodePage(-(m_fontCharset + 1000));
        } else if (m_fontCharset >= 0) {
            entry.codec = RtfReader::codecNameForCharset(m_fontCharset);
        }
        m_fonts.insert(m_fontNumber, entry);
        ++m_revision;
    }
    m_fontName.clear();
    m_fontNumber = -1;
    m_fontCharset = -1;
}

void RtfTables::startColorTable() {
    m_colors.clear();
    ++m_revision;
}

void RtfTables::colorTableWord(RtfControlWord word, int parameter) {
    if (word == RtfControlWord::red) m_red = parameter;
    else if (word == RtfControlWord::green) m_green = parameter;
    else if (word == RtfControlWord::blue) m_blue = parameter;
}

void RtfTables::finishColorEntry() {
    if (m_red < 0 && m_green < 0 && m_blue < 0) {
        m_colors.append(QColor());  // "auto"
    } else {
        // Parts not given are still -1 and clamp to 0, so \red255; gives 255, 0, 0.
        m_colors.append(QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255), std::clamp(m_blue, 0, 255)));
    }
    m_red = m_green = m_blue = -1;
    ++m_revision;
}

const RtfTables::Font* RtfTables::font(int number) const {
    const auto found = m_fonts.constFind(number);
    // The pointer leads into the hash, so it must not be kept across a table change.
    return found != m_fonts.cend() ? &found.value() : nullptr;
}

QColor RtfTables::color(int index) const {
    return index >= 0 && index < m_colors.size() ? m_colors[index] : QColor();
}
