#include "Utils/RichText/RtfParser.h"

#include "Utils/RichText/RtfControlWord.h"

#include <QColor>

#include <algorithm>

namespace {

using Destination = RtfDestination;
using Word = RtfControlWord;

bool isLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int rtfHexValue(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

}  // namespace

RtfReader::Result RtfParser::run() {
    const qsizetype size = m_source.size();
    const QChar* data = m_source.constData();
    while (m_position < size) {
        const QChar c = data[m_position];
        if (c == u'{') {
            ++m_position;
            openGroup();
            continue;
        }
        if (c == u'}') {
            ++m_position;
            closeGroup();
            continue;
        }
        if (c == u'\\') {
            ++m_position;
            if (m_position >= size) {
                break;
            }
            const QChar next = data[m_position];
            if (isLetter(next)) {
                const qsizetype wordStart = m_position;
                while (m_position < size && isLetter(data[m_position])) {
                    ++m_position;
                }
                const QStringView word(data + wordStart, m_position - wordStart);
                bool negative = false;
                // A minus belongs to the control word only when a digit follows; otherwise it
                // stays in the source and is read as text.
                if (m_position < size && data[m_position] == u'-' && m_position + 1 < size &&
                    isDigit(data[m_position + 1])) {
                    negative = true;
                    ++m_position;
                }
                bool hasParameter = false;
                qint64 parameter = 0;
                while (m_position < size && isDigit(data[m_position])) {
                    hasParameter = true;
                    // Digits beyond the limit are consumed but not added: the largest result is
                    // 99999999 * 10 + 9 = 999999999, which fits an int with either sign.
                    if (parameter < 100000000) {
                        parameter = parameter * 10 + (data[m_position].unicode() - u'0');
                    }
                    ++m_position;
                }
                if (m_position < size && data[m_position] == u' ') {
                    ++m_position;  // the delimiter belongs to the control word
                }
                const int value = int(negative ? -parameter : parameter);
                // Handled here rather than in handleControlWord, because the bytes may contain
                // braces or backslashes and have to be jumped over in skipped groups too. The jump
                // stops at the end of the source.
                if (word == u"bin" && hasParameter) {
                    // Binary data: skip its bytes.
                    m_position = std::min<qsizetype>(size, m_position + std::max(value, 0));
                    m_groupStart = false;
                    continue;
                }
                handleControlWord(word, hasParameter, value);
                continue;
            }
            ++m_position;
            if (next == u'\'') {
                // \'e9 gives 14 * 16 + 9 = 233. Without two hex digits the \' alone is dropped and
                // what follows is read as usual.
                int byte = -1;
                if (m_position + 1 < size) {
                    const int high = rtfHexValue(data[m_position]);
                    const int low = rtfHexValue(data[m_position + 1]);
                    if (high >= 0 && low >= 0) {
                        byte = high * 16 + low;
                        m_position += 2;
                    }
                }
                if (byte >= 0) {
                    handleHexByte(byte);
                }
                continue;
            }
            handleControlSymbol(next);
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            ++m_position;
            continue;
        }
        // The fast path needs visible body text and nothing left to skip. In other cases
        // characters go one at a time through handleText, which counts skips and picks the
        // destination.
        if (m_state.destination == Destination::Text && !m_state.hidden && m_skipCharacters == 0) {
            // A stretch of plain text goes in at once.
            qsizetype end = m_position + 1;
            while (end < size) {
                const char16_t next = data[end].unicode();
                if (next == u'\\' || next == u'{' || next == u'}' || next == u'\r' || next == u'\n') break;
                ++end;
            }
            // Bytes from \'xx stand before this text in the source, so they are flushed before it
            // is appended.
            m_text.flushBytes();
            m_groupStart = false;
            m_text.appendRun(QString(data + m_position, end - m_position));
            m_position = end;
            continue;
        }
        ++m_position;
        handleText(c);
    }
    // Bytes at the very end have no later token to flush them.
    m_text.flushBytes();
    m_text.endLastParagraph();
    return m_text.takeResult();
}

void RtfParser::openGroup() {
    m_text.flushBytes();
    if (m_skipCharacters > 0) {
        m_skipCharacters = 0;  // a group ends the characters that \u skips
    }
    if (m_stack.size() >= maxGroupDepth) {
        // Groups nested deeper than any real document are not saved one by
        // one: each of them, when it closes, brings back the state in force
        // where they began. Thousands of "{" thus cost neither memory nor time.
        if (m_excessDepth++ == 0) {
            m_excessState = m_state;
        }
    } else {
        m_stack.push_back(m_state);
    }
    m_groupStart = true;
    m_ignorableGroup = false;
}

void RtfParser::closeGroup() {
    m_text.flushBytes();
    m_skipCharacters = 0;
    // In "{\fonttbl{\f0 Arial;}}" the state saved for the inner group is also FontTable, so its
    // end finishes the entry; the outer group, opened in body text, was saved as Text and does
    // not. The test needs m_state before it is restored below.
    if (m_state.destination == Destination::FontTable && m_stack.size() > 0 &&
        m_stack.back().destination == Destination::FontTable && m_tables.hasFontName()) {
        m_tables.finishFontEntry();
    }
    if (m_state.destination == Destination::ShapePropertyValue) {
        if (m_shapePropertyName.trimmed() == u"fillColor") {
            // A value of 255 gives pure red and 16711680 (0xFF0000) pure blue. Text that is not a
            // number, or a negative one, leaves the background alone.
            bool ok = false;
            const qint64 value = m_shapePropertyValue.trimmed().toLongLong(&ok);
            if (ok && value >= 0) {
                // Stored as 0x00BBGGRR.
                m_text.setDocumentBackground(
                    QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)));
            }
        }
        m_shapePropertyValue.clear();
    }
    // Excess groups were opened last, so they close first; the stack is popped again once the
    // depth is back at 0.
    if (m_excessDepth > 0) {
        --m_excessDepth;
        m_state = m_excessState;
        m_text.markFormatChanged();
        m_groupStart = false;
        m_ignorableGroup = false;
        return;
    }
    // A "}" without a matching "{" leaves the format in force as it is.
    if (m_stack.empty()) {
        return;
    }
    if (m_stack.size() == 1) {
        // The document ends: its last paragraph keeps its own format.
        m_text.endLastParagraph();
    }
    m_state = m_stack.back();
    m_stack.pop_back();
    m_text.markFormatChanged();
    m_groupStart = false;
    m_ignorableGroup = false;
}

void RtfParser::handleControlSymbol(QChar symbol) {
    const bool wasGroupStart = m_groupStart;
    m_groupStart = false;
    // "\*" counts only directly after "{". m_groupStart is set again so that handleControlWord
    // still tests the next word as a destination.
    if (symbol == u'*') {
        if (wasGroupStart) {
            m_ignorableGroup = true;
            m_groupStart = true;  // the destination word comes next
        }
        return;
    }
    // A backslash before a line end means the same as \par.
    if (symbol == u'\n' || symbol == u'\r') {
        handleControlWord(u"par", false, 0);
        return;
    }
    if (m_skipCharacters > 0) {
        --m_skipCharacters;
        return;
    }
    switch (symbol.unicode()) {
    case u'\\':
    case u'{':
    case u'}':
        // handleText routes the escaped character by destination, so a brace or backslash can also
        // be part of a font name or a property value.
        handleText(symbol);
        break;
    case u'~':
        m_text.appendText(QChar(0x00A0));
        break;
    case u'_':
        m_text.appendText(QChar(0x2011));
        break;
    case u'-':
        break;  // optional hyphen
    case u'|':
    case u':':
        break;
    default:
        break;
    }
}

void RtfParser::handleHexByte(int byte) {
    m_groupStart = false;
    if (m_skipCharacters > 0) {
        --m_skipCharacters;
        return;
    }
    if (m_state.destination == Destination::FontTable) {
        m_tables.fontTableByte(char(byte));
        return;
    }
    if (m_state.destination != Destination::Text || m_state.hidden) {
        return;
    }
    m_text.appendByte(char(byte));
}

void RtfParser::handleText(QChar character) {
    m_groupStart = false;
    if (m_skipCharacters > 0) {
        --m_skipCharacters;
        return;
    }
    switch (m_state.destination) {
    case Destination::Text:
        if (!m_state.hidden) {
            m_text.flushBytes();
            m_text.appendText(character);
        }
        break;
    case Destination::FontTable:
        m_tables.fontTableCharacter(character);
        break;
    case Destination::ColorTable:
        // In "{\colortbl;\red255\green0\blue0;}" the first ";" ends entry 0 and the second ends
        // entry 1; the components arrive through colorTableWord.
        if (character == u';') {
            m_tables.finishColorEntry();
        }
        break;
    case Destination::ShapePropertyName:
        m_shapePropertyName.append(character);
        break;
    case Destination::ShapePropertyValue:
        m_shapePropertyValue.append(character);
        break;
    case Destination::Skip:
    case Destination::Background:
        break;
    }
}

void RtfParser::handleControlWord(QStringView word, bool hasParameter, int parameter) {
    const Word id = rtfControlWord(word);
    // Both flags apply to a single word, so they are read and cleared before any of the returns
    // below.
    const bool groupStart = m_groupStart;
    const bool ignorable = m_ignorableGroup;
    m_groupStart = false;
    m_ignorableGroup = false;

    // A group nested in a skipped one inherits Skip through m_state, so no word in it can open a
    // destination. Reading resumes when "}" restores an outer state.
    if (m_state.destination == Destination::Skip) {
        return;
    }

    // Destinations: a control word right after "{" or "{\*".
    if (groupStart) {
        if (id == Word::fonttbl) {
            m_state.destination = Destination::FontTable;
            return;
        }
        if (id == Word::colortbl) {
            m_state.destination = Destination::ColorTable;
            m_tables.startColorTable();
            return;
        }
        if (id == Word::background) {
            m_state.destination = Destination::Background;
            return;
        }
        // \sn and \sv are read only within the background; elsewhere they lead to Skip below. The
        // name is kept in a member because the "}" of its group restores m_state before the \sv
        // group that needs it begins.
        if (m_state.destination == Destination::Background ||
            m_state.destination == Destination::ShapePropertyName ||
            m_state.destination == Destination::ShapePropertyValue) {
            if (id == Word::sn) {
                m_shapePropertyName.clear();
                m_state.destination = Destination::ShapePropertyName;
                return;
            }
            if (id == Word::sv) {
                m_shapePropertyValue.clear();
                m_state.destination = Destination::ShapePropertyValue;
                return;
            }
        }
        // The order of the branches matters: groups whose text is shown pass before the test for
        // "\*", so "{\*\listtext" is still read. A first word that is no destination, as in "{\b
        // text}", falls through and acts as a format.
        const bool inBackground = m_state.destination == Destination::Background ||
                                  m_state.destination == Destination::ShapePropertyName ||
                                  m_state.destination == Destination::ShapePropertyValue;
        if (inBackground) {
            // Shape groups inside the background: keep looking for fillColor.
        } else if (id == Word::fldrslt || id == Word::listtext || id == Word::pntext || id == Word::field ||
                   id == Word::upr || id == Word::ud) {
            // Shown text, or a container of it: read on.
        } else if (ignorable || isSkippedRtfDestination(word) || id == Word::shp || id == Word::sn ||
                   id == Word::sv) {
            m_state.destination = Destination::Skip;
            return;
        }
    }

    // Table words are taken before the text rules, so an \f inside the font table does not change
    // the font of the body text.
    if (m_state.destination == Destination::FontTable) {
        m_tables.fontTableWord(id, hasParameter, parameter);
        return;
    }
    if (m_state.destination == Destination::ColorTable) {
        m_tables.colorTableWord(id, parameter);
        return;
    }
    if (m_state.destination != Destination::Text) {
        return;
    }

    // Unicode.
    if (id == Word::u && hasParameter) {
        if (m_skipCharacters > 0) {
            m_skipCharacters = 0;
        }
        m_text.flushBytes();
        // RTF writes the code unit as a signed 16-bit number: -3913 + 65536 = 61623 (0xF0B7). A
        // value outside the range adds no text, but its fallback is still skipped.
        const int unit = parameter < 0 ? parameter + 65536 : parameter;
        if (!m_state.hidden && unit >= 0 && unit <= 0xFFFF) {
            m_text.appendText(QChar(char16_t(unit)));
        }
        m_skipCharacters = m_state.unicodeSkip;
        return;
    }
    if (m_skipCharacters > 0) {
        // A control word counts as one skipped character.
        --m_skipCharacters;
        return;
    }
    m_text.flushBytes();

    // Document.
    if (id == Word::ansicpg && hasParameter) {
        const QByteArray codec = RtfReader::codecNameForCodePage(parameter);
        // A code page without a codec name keeps the document codec set so far.
        if (!codec.isEmpty()) m_codePages.setDocumentCodec(codec);
        return;
    }
    if (id == Word::mac) { m_codePages.setDocumentCodec("macintosh"); return; }
    if (id == Word::pc) { m_codePages.setDocumentCodec("IBM437"); return; }
    if (id == Word::pca) { m_codePages.setDocumentCodec("IBM850"); return; }
    // The number is also kept in m_defaultFont, because \plain returns to it.
    if (id == Word::deff && hasParameter) {
        m_defaultFont = parameter;
        m_state.font = parameter;
        m_text.markFormatChanged();
        return;
    }
    // The count is part of m_state, so it ends with its group; a negative one is taken as 0.
    if (id == Word::uc && hasParameter) { m_state.unicodeSkip = std::max(parameter, 0); return; }

    // Paragraphs and breaks.
    if (id == Word::par || id == Word::sect || id == Word::page || id == Word::row) {
        if (!m_state.hidden) m_text.endParagraph();
        return;
    }
    if (id == Word::pard) {
        m_state.alignment = Qt::AlignLeft;
        m_state.leftIndent = m_state.rightIndent = m_state.firstIndent = 0;
        m_state.spaceBefore = m_state.spaceAfter = 0;
        return;
    }
    if (id == Word::ql) { m_state.alignment = Qt::AlignLeft; return; }
    if (id == Word::qr) { m_state.alignment = Qt::AlignRight; return; }
    if (id == Word::qc) { m_state.alignment = Qt::AlignHCenter; return; }
    if (id == Word::qj) { m_state.alignment = Qt::AlignJustify; return; }
    // A word without a number arrives with parameter 0, so a bare \li clears the indent.
    if (id == Word::li) { m_state.leftIndent = parameter; return; }
    if (id == Word::ri) { m_state.rightIndent = parameter; return; }
    if (id == Word::fi) { m_state.firstIndent = parameter; return; }
    if (id == Word::sb) { m_state.spaceBefore = parameter; return; }
    if (id == Word::sa) { m_state.spaceAfter = parameter; return; }

    const QString special = rtfSpecialCharacter(word);
    if (!special.isEmpty()) {
        if (!m_state.hidden) m_text.appendString(special);
        return;
    }

    // Character formats.
    const bool on = !hasParameter || parameter != 0;
    // The format is marked as changed only when the value differs, so repeating \b in bold text
    // has no effect. \b and \b1 make `on` true, \b0 makes it false.
    auto set = [this](auto& field, auto value) {
        if (field != value) {
            field = value;
            m_text.markFormatChanged();
        }
    };
    if (id == Word::plain) {
        RtfGroupState reset;
        reset.destination = m_state.destination;
        reset.unicodeSkip = m_state.unicodeSkip;
        reset.alignment = m_state.alignment;
        reset.leftIndent = m_state.leftIndent;
        reset.rightIndent = m_state.rightIndent;
        reset.firstIndent = m_state.firstIndent;
        reset.spaceBefore = m_state.spaceBefore;
        reset.spaceAfter = m_state.spaceAfter;
        reset.font = m_defaultFont;
        m_state = reset;
        m_text.markFormatChanged();
    } else if (id == Word::f && hasParameter) {
        set(m_state.font, parameter);
    } else if (id == Word::fs && hasParameter) {
        set(m_state.halfPoints, parameter > 0 ? parameter : 24);
    } else if (id == Word::b) {
        set(m_state.bold, on);
    } else if (id == Word::i) {
        set(m_state.italic, on);
    } else if (id == Word::ul || id == Word::uld || id == Word::uldb || id == Word::ulw || id == Word::uldash ||
               id == Word::ulth || id == Word::ulwave) {
        set(m_state.underline, on);
    } else if (id == Word::ulnone) {
        set(m_state.underline, false);
    } else if (id == Word::strike || id == Word::striked) {
        set(m_state.strike, on);
    } else if (id == Word::v) {
        set(m_state.hidden, on);
    } else if (id == Word::cf) {
        set(m_state.foreground, std::max(parameter, 0));
    } else if (id == Word::cb || id == Word::highlight || id == Word::chcbpat) {
        set(m_state.background, std::max(parameter, 0));
    } else if (id == Word::super) {
        set(m_state.script, 1);
    } else if (id == Word::sub) {
        set(m_state.script, -1);
    } else if (id == Word::nosupersub) {
        set(m_state.script, 0);
    }
}
