/*
 * Reads RTF into formatted paragraphs and document attributes. Parser::run cuts the source into
 * tokens in one pass and sends each to a handler, which acts on it according to the current
 * destination. Formatting lives in a State that is saved when a group opens and restored when it
 * closes, so changes end with their group. Hex bytes are held back and decoded together, which has
 * to happen before the font or the destination changes. Character formats are cached by table
 * numbers, so the cache is cleared when the font or colour table changes.
 */
#include "Utils/RtfReader.h"

#include <QHash>
#include <QStringDecoder>

#include <vector>

namespace {

// Where the content of the current group goes. It is part of State, so a nested group starts with
// its parent's destination, and closing the group brings the former one back. Skip and Background
// both drop plain text, but inside Background the shape properties are still looked for.
enum class Destination {
    Text,
    FontTable,
    ColorTable,
    Skip,
    Background,
    ShapePropertyName,
    ShapePropertyValue,
};

struct FontEntry {
    QString name;
    QByteArray codec;  // empty: the document's code page
};

// Everything that is scoped to a group. Opening and closing a group copy it whole, so a new field
// needs no code there. The plain control word, however, starts from a default State and copies
// over what must survive, so a new paragraph field has to be added there as well.
struct State {
    Destination destination = Destination::Text;
    // Character format.
    int font = -1;
    // 24 half points are 12 points.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int foreground = 0;  // colour table index; 0 is "auto"
    int background = 0;
    int script = 0;      // 1 superscript, -1 subscript
    int unicodeSkip = 1;
    // Paragraph format.
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;  // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
};

// Holds the state of one parse. run moves the result out and leaves m_position at the end of the
// source, so an instance serves for one document.
class Parser {
public:
    explicit Parser(const QString& source) : m_source(source) {}

    RtfReader::Result run();

private:
    // Tokens.
    void handleControlWord(QStringView word, bool hasParameter, int parameter);
    void handleControlSymbol(QChar symbol);
    void handleHexByte(int byte);
    void handleText(QChar character);
    void openGroup();
    void closeGroup();

    // Text output.
    void appendText(QChar character);
    void appendString(const QString& text);
    void flushBytes();
    QTextCharFormat currentCharFormat();
    QTextBlockFormat currentBlockFormat() const;
    void endParagraph();
    QStringDecoder* decoderFor(const QByteArray& codec);
    QByteArray currentCodec() const;

    // Tables.
    void finishFontEntry();
    void finishColorEntry();

    // Not a copy: the string must outlive the parser.
    const QString& m_source;
    qsizetype m_position = 0;
    State m_state;
    std::vector<State> m_stack;
    int m_skipCharacters = 0;  // characters still to skip after \u
    bool m_groupStart = false;  // the previous token opened a group
    bool m_ignorableGroup = false;  // "\*" seen right after the group opened

    RtfReader::Result m_result;
    QByteArray m_pendingBytes;
    // Decodes text whose font has no codec of its own; ansicpg, mac, pc and pca replace it.
    QByteArray m_documentCodec = "windows-1252";
    int m_defaultFont = -1;
    QHash<int, FontEntry> m_fonts;
    // The number of the font entry being read; -1 when no \f has started one.
    int m_fontTableCurrent = -1;
    int m_fontTableCharset = -1;
    QString m_fontTableName;
    QByteArray m_fontTableBytes;
    // Looked up by position, so the order of the entries decides which colour \cf1 means.
    QList<QColor> m_colors;
    // -1 marks a part not given yet for the current colour.
    int m_red = -1, m_green = -1, m_blue = -1;
    QHash<QByteArray, QStringDecoder*> m_decoders;
    // Owns the decoders that m_decoders points to. Growing the vector moves the owners, not the
    // decoders, so the pointers stay valid.
    std::vector<std::unique_ptr<QStringDecoder>> m_decoderStore;
    QString m_shapePropertyName;
    QString m_shapePropertyValue;
    // Set when m_format may no longer match m_state or the tables.
    bool m_formatDirty = true;
    QTextCharFormat m_format;
    QHash<quint64, QTextCharFormat> m_formatCache;  // cleared when a table changes
    bool m_paragraphHasContent = false;
};

// ASCII only, unlike QChar::isLetter, so that an accented letter right after a control word ends
// the word.
bool isLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Gives -1 for anything but a hex digit, which is how run notices a malformed hex escape.
int hexValue(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

// Ids that let handleControlWord compare numbers instead of strings. Each needs its pair in
// wordId's table, or the word is read as unknown.
enum class Word {
    unknown,
    ansicpg,
    b,
    background,
    bin,
    blue,
    cb,
    cf,
    chcbpat,
    colortbl,
    cpg,
    deff,
    f,
    fcharset,
    fi,
    field,
    fldrslt,
    fonttbl,
    fs,
    green,
    highlight,
    i,
    li,
    listtext,
    mac,
    nosupersub,
    page,
    par,
    pard,
    pc,
    pca,
    plain,
    pntext,
    qc,
    qj,
    ql,
    qr,
    red,
    ri,
    row,
    sa,
    sb,
    sect,
    shp,
    sn,
    strike,
    striked,
    sub,
    super,
    sv,
    u,
    uc,
    ud,
    ul,
    uld,
    uldash,
    uldb,
    ulnone,
    ulth,
    ulw,
    ulwave,
    upr,
    v,
};

// The keys are views of string literals, which live as long as the program, so the static table
// can hold them without copies. The result unknown is no error: handleControlWord still looks such
// a word up by its text in isSkippedDestination and specialCharacter.
Word wordId(QStringView word) {
    static const QHash<QStringView, Word> table = {
        {u"ansicpg", Word::ansicpg},
        {u"b", Word::b},
        {u"background", Word::background},
        {u"bin", Word::bin},
        {u"blue", Word::blue},
        {u"cb", Word::cb},
        {u"cf", Word::cf},
        {u"chcbpat", Word::chcbpat},
        {u"colortbl", Word::colortbl},
        {u"cpg", Word::cpg},
        {u"deff", Word::deff},
        {u"f", Word::f},
        {u"fcharset", Word::fcharset},
        {u"fi", Word::fi},
        {u"field", Word::field},
        {u"fldrslt", Word::fldrslt},
        {u"fonttbl", Word::fonttbl},
        {u"fs", Word::fs},
        {u"green", Word::green},
        {u"highlight", Word::highlight},
        {u"i", Word::i},
        {u"li", Word::li},
        {u"listtext", Word::listtext},
        {u"mac", Word::mac},
        {u"nosupersub", Word::nosupersub},
        {u"page", Word::page},
        {u"par", Word::par},
        {u"pard", Word::pard},
        {u"pc", Word::pc},
        {u"pca", Word::pca},
        {u"plain", Word::plain},
        {u"pntext", Word::pntext},
        {u"qc", Word::qc},
        {u"qj", Word::qj},
        {u"ql", Word::ql},
        {u"qr", Word::qr},
        {u"red", Word::red},
        {u"ri", Word::ri},
        {u"row", Word::row},
        {u"sa", Word::sa},
        {u"sb", Word::sb},
        {u"sect", Word::sect},
        {u"shp", Word::shp},
        {u"sn", Word::sn},
        {u"strike", Word::strike},
        {u"striked", Word::striked},
        {u"sub", Word::sub},
        {u"super", Word::super},
        {u"sv", Word::sv},
        {u"u", Word::u},
        {u"uc", Word::uc},
        {u"ud", Word::ud},
        {u"ul", Word::ul},
        {u"uld", Word::uld},
        {u"uldash", Word::uldash},
        {u"uldb", Word::uldb},
        {u"ulnone", Word::ulnone},
        {u"ulth", Word::ulth},
        {u"ulw", Word::ulw},
        {u"ulwave", Word::ulwave},
        {u"upr", Word::upr},
        {u"v", Word::v},
    };
    return table.value(word, Word::unknown);
}

// Destinations whose content is not part of the text.
bool isSkippedDestination(QStringView word) {
    // Needed for groups without the \* mark, such as {\info ...}; marked groups are skipped for
    // any word that handleControlWord does not single out.
    static const QSet<QString> skipped = {
        QStringLiteral("info"),        QStringLiteral("stylesheet"),   QStringLiteral("pict"),
        QStringLiteral("header"),      QStringLiteral("headerl"),      QStringLiteral("headerr"),
        QStringLiteral("headerf"),     QStringLiteral("footer"),       QStringLiteral("footerl"),
        QStringLiteral("footerr"),     QStringLiteral("footerf"),      QStringLiteral("footnote"),
        QStringLiteral("listtable"),   QStringLiteral("listoverridetable"), QStringLiteral("revtbl"),
        QStringLiteral("rsidtbl"),     QStringLiteral("generator"),    QStringLiteral("xmlnstbl"),
        QStringLiteral("themedata"),   QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"),
        QStringLiteral("datastore"),   QStringLiteral("object"),       QStringLiteral("fldinst"),
        QStringLiteral("nonshppict"),  QStringLiteral("shppict"),      QStringLiteral("filetbl"),
        QStringLiteral("bkmkstart"),   QStringLiteral("bkmkend"),      QStringLiteral("annotation"),
        QStringLiteral("atnid"),       QStringLiteral("atnauthor"),    QStringLiteral("comment"),
        QStringLiteral("doccomm"),     QStringLiteral("author"),       QStringLiteral("operator"),
        QStringLiteral("title"),       QStringLiteral("subject"),      QStringLiteral("keywords"),
        QStringLiteral("creatim"),     QStringLiteral("revtim"),       QStringLiteral("printim"),
        QStringLiteral("buptim"),      QStringLiteral("template"),     QStringLiteral("pgdsctbl"),
        QStringLiteral("mmathPr"),     QStringLiteral("wgrffmtfilter"), QStringLiteral("pntxta"),
        QStringLiteral("pntxtb"),      QStringLiteral("objdata"),      QStringLiteral("result") };
    return skipped.contains(word.toString());
}

// Gives the text a control word stands for, or an empty string when it stands for none. A cell
// becomes a tab and handleControlWord ends the paragraph at row, so a table row comes out as one
// line with a tab after each cell.
QString specialCharacter(QStringView word) {
    static const QHash<QStringView, QString> table = {
        {u"tab", QStringLiteral("\t")},
        {u"emdash", QString(QChar(0x2014))},
        {u"endash", QString(QChar(0x2013))},
        {u"emspace", QString(QChar(0x2003))},
        {u"enspace", QString(QChar(0x2002))},
        {u"qmspace", QString(QChar(0x2005))},
        {u"bullet", QString(QChar(0x2022))},
        {u"lquote", QString(QChar(0x2018))},
        {u"rquote", QString(QChar(0x2019))},
        {u"ldblquote", QString(QChar(0x201C))},
        {u"rdblquote", QString(QChar(0x201D))},
        {u"line", QString(QChar(0x2028))},
        {u"cell", QStringLiteral("\t")},
        {u"zwj", QString(QChar(0x200D))},
        {u"zwnj", QString(QChar(0x200C))},
        {u"ltrmark", QString(QChar(0x200E))},
        {u"rtlmark", QString(QChar(0x200F))},
    };
    return table.value(word);
}

// Every turn moves m_position on by at least one character, so the loop ends whatever the input
// holds. Braces and escapes are recognised in every destination, because even a skipped group
// needs its nesting followed to find its end.
RtfReader::Result Parser::run() {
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
            // A lone backslash at the end has nothing to escape and is dropped.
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
                // The minus is a sign only when a digit follows; in \b-x the word ends before it
                // and the minus is read as text.
                if (m_position < size && data[m_position] == u'-' && m_position + 1 < size &&
                    isDigit(data[m_position + 1])) {
                    negative = true;
                    ++m_position;
                }
                bool hasParameter = false;
                qint64 parameter = 0;
                while (m_position < size && isDigit(data[m_position])) {
                    hasParameter = true;
                    // Once the value has nine digits, further ones are consumed but not counted,
                    // so it stays below 1000000000 and fits an int: 2147483648 gives 214748364.
                    if (parameter < 100000000) {
                        parameter = parameter * 10 + (data[m_position].unicode() - u'0');
                    }
                    ++m_position;
                }
                // Takes one space at most; a second one is text.
                if (m_position < size && data[m_position] == u' ') {
                    ++m_position;  // the delimiter belongs to the control word
                }
                const int value = int(negative ? -parameter : parameter);
                // Handled here, before any destination is considered, because the data may hold
                // braces and backslashes that would otherwise be read as tokens. A negative length
                // skips nothing, and a length past the end stops at the end.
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
                int byte = -1;
                // Without two valid digits only the backslash and the quote are consumed, and what
                // follows is read as ordinary content.
                if (m_position + 1 < size) {
                    const int high = hexValue(data[m_position]);
                    const int low = hexValue(data[m_position + 1]);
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
        // Line breaks in the source are not text. They leave m_groupStart and the pending bytes
        // alone, so a character whose two hex bytes stand on separate lines is still decoded as
        // one.
        if (c == u'\r' || c == u'\n') {
            ++m_position;
            continue;
        }
        // With visible text and nothing to skip, the characters do not need handleText's checks
        // one by one. The run stops before line breaks, so it can also bypass appendText, which
        // looks for them.
        if (m_state.destination == Destination::Text && !m_state.hidden && m_skipCharacters == 0) {
            // A stretch of plain text goes in at once.
            qsizetype end = m_position + 1;
            while (end < size) {
                const char16_t next = data[end].unicode();
                if (next == u'\\' || next == u'{' || next == u'}' || next == u'\r' || next == u'\n') break;
                ++end;
            }
            // The bytes came before this run and have to enter the result first.
            flushBytes();
            m_groupStart = false;
            m_result.string.append(QString(data + m_position, end - m_position), currentCharFormat());
            m_paragraphHasContent = true;
            m_position = end;
            continue;
        }
        ++m_position;
        handleText(c);
    }
    flushBytes();
    // Content is left here when the outermost group was not closed or text follows it; otherwise
    // closeGroup has already ended the last paragraph.
    if (m_paragraphHasContent) {
        m_result.string.endParagraph(currentBlockFormat(), false);
    }
    // m_result is a member, so it would be copied without the move.
    return std::move(m_result);
}

// Saves the state for closeGroup. Pending bytes are decoded first, because the group's first word
// may switch the destination, and handleControlWord does that before it reaches its own flush.
void Parser::openGroup() {
    flushBytes();
    if (m_skipCharacters > 0) {
        m_skipCharacters = 0;  // a group ends the characters that \u skips
    }
    m_stack.push_back(m_state);
    m_groupStart = true;
    m_ignorableGroup = false;
}

// Finishes what the group was collecting, then restores the saved state. The order matters: the
// bytes, the font entry and the last paragraph all depend on the state that is about to be
// replaced.
void Parser::closeGroup() {
    flushBytes();
    m_skipCharacters = 0;
    // In {\fonttbl{\f0 Arial}} the end of the inner group ends the entry, as no semicolon did.
    // After a semicolon the name is empty, so the entry is not stored twice.
    if (m_state.destination == Destination::FontTable && m_stack.size() > 0 &&
        m_stack.back().destination == Destination::FontTable && !m_fontTableName.isEmpty()) {
        finishFontEntry();
    }
    if (m_state.destination == Destination::ShapePropertyValue) {
        // The name was left by the group before this one, as the two are siblings: {\sn
        // fillColor}{\sv 255}.
        if (m_shapePropertyName.trimmed() == u"fillColor") {
            bool ok = false;
            const qint64 value = m_shapePropertyValue.trimmed().toLongLong(&ok);
            // Anything but a whole number from 0 up leaves the background as it was. 255 gives red
            // and 16711680 gives blue.
            if (ok && value >= 0) {
                // Stored as 0x00BBGGRR.
                m_result.documentAttributes.backgroundColor =
                    QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
            }
        }
        m_shapePropertyValue.clear();
    }
    // A closing brace too many has no state to restore and is ignored.
    if (m_stack.empty()) {
        return;
    }
    // Done before the outermost state is restored, since currentBlockFormat reads m_state.
    // Clearing the flag keeps run from ending the same paragraph again.
    if (m_stack.size() == 1 && m_paragraphHasContent) {
        // The document ends: its last paragraph keeps its own format.
        m_result.string.endParagraph(currentBlockFormat(), false);
        m_paragraphHasContent = false;
    }
    m_state = m_stack.back();
    m_stack.pop_back();
    // The restored state may have another character format than the one held in m_format.
    m_formatDirty = true;
    m_groupStart = false;
    m_ignorableGroup = false;
}

void Parser::handleControlSymbol(QChar symbol) {
    const bool wasGroupStart = m_groupStart;
    m_groupStart = false;
    if (symbol == u'*') {
        // In {\*\word the mark keeps m_groupStart set, so that handleControlWord still takes the
        // word for a destination. Anywhere else the mark has no effect.
        if (wasGroupStart) {
            m_ignorableGroup = true;
            m_groupStart = true;  // the destination word comes next
        }
        return;
    }
    // A backslash before a line break means the same as \par. m_groupStart is already false, so
    // the word is not tried as a destination.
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
        // Goes through handleText because an escaped brace or backslash is content for whatever is
        // being read, a font name as well as the text.
        handleText(symbol);
        break;
    case u'~':
        appendText(QChar(0x00A0));
        break;
    case u'_':
        appendText(QChar(0x2011));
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

// Stores the byte undecoded, since it may be only half a character: under Shift_JIS, \'82\'a0
// arrives in two calls and becomes one character in flushBytes.
void Parser::handleHexByte(int byte) {
    m_groupStart = false;
    if (m_skipCharacters > 0) {
        --m_skipCharacters;
        return;
    }
    if (m_state.destination == Destination::FontTable) {
        // Font names have their own buffer, because the current font's codec does not apply to
        // them.
        m_fontTableBytes.append(char(byte));
        return;
    }
    if (m_state.destination != Destination::Text || m_state.hidden) {
        return;
    }
    m_pendingBytes.append(char(byte));
}

// Takes the characters that run does not add as a whole stretch, and the escaped ones, and sends
// each where the destination says.
void Parser::handleText(QChar character) {
    m_groupStart = false;
    if (m_skipCharacters > 0) {
        --m_skipCharacters;
        return;
    }
    switch (m_state.destination) {
    case Destination::Text:
        if (!m_state.hidden) {
            flushBytes();
            appendText(character);
        }
        break;
    case Destination::FontTable:
        if (character == u';') {
            finishFontEntry();
        } else {
            // Bytes read before this character are decoded first, which keeps the name in order.
            if (!m_fontTableBytes.isEmpty()) {
                QStringDecoder* decoder = decoderFor(m_fontTableCharset >= 0
                                                         ? RtfReader::codecNameForCharset(m_fontTableCharset)
                                                         : m_documentCodec);
                m_fontTableName += decoder ? decoder->decode(m_fontTableBytes) : QString();
                if (decoder) decoder->resetState();
                m_fontTableBytes.clear();
            }
            m_fontTableName.append(character);
        }
        break;
    case Destination::ColorTable:
        // Control words have set the colour's parts already, so the semicolon is the one character
        // that matters here.
        if (character == u';') {
            finishColorEntry();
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

void Parser::handleControlWord(QStringView word, bool hasParameter, int parameter) {
    const Word id = wordId(word);
    // Both flags are read and cleared at once, so they reach only the first word of a group.
    const bool groupStart = m_groupStart;
    const bool ignorable = m_ignorableGroup;
    m_groupStart = false;
    m_ignorableGroup = false;

    // Nested groups inherit Skip, and nothing inside them can switch it off; closing the skipped
    // group does.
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
            m_colors.clear();
            // Cached formats carry the old table's colours under the same index numbers.
            m_formatCache.clear();
            return;
        }
        // Tested before ignorable, because a group opened with {\*\background would otherwise be
        // skipped.
        if (id == Word::background) {
            m_state.destination = Destination::Background;
            return;
        }
        // Shape properties are wanted only for the document background; elsewhere sn and sv lead
        // to Skip below.
        if (m_state.destination == Destination::Background ||
            m_state.destination == Destination::ShapePropertyName ||
            m_state.destination == Destination::ShapePropertyValue) {
            if (id == Word::sn) {
                // A shape has many properties, each with its own name group, so the previous name
                // has to go.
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
        const bool inBackground = m_state.destination == Destination::Background ||
                                  m_state.destination == Destination::ShapePropertyName ||
                                  m_state.destination == Destination::ShapePropertyValue;
        // This branch comes first so that groups marked with \* inside the background are not
        // skipped. A word that fits no branch, such as b in {\b text}, is no destination and is
        // handled further down as formatting.
        if (inBackground) {
            // Shape groups inside the background: keep looking for fillColor.
        } else if (id == Word::fldrslt || id == Word::listtext || id == Word::pntext || id == Word::field ||
                   id == Word::upr || id == Word::ud) {
            // Shown text, or a container of it: read on.
        } else if (ignorable || isSkippedDestination(word) || id == Word::shp || id == Word::sn ||
                   id == Word::sv) {
            m_state.destination = Destination::Skip;
            return;
        }
    }

    if (m_state.destination == Destination::FontTable) {
        if (id == Word::f && hasParameter) {
            // With no semicolon in between, the next \f ends the entry before it.
            if (!m_fontTableName.isEmpty()) {
                finishFontEntry();
            }
            m_fontTableCurrent = parameter;
            m_fontTableCharset = -1;
        } else if (id == Word::fcharset && hasParameter) {
            m_fontTableCharset = parameter;
        } else if (id == Word::cpg && hasParameter) {
            // The offset keeps code pages apart from charsets and from -1: 1251 is stored as
            // -2251, and finishFontEntry gets it back as -(-2251 + 1000).
            m_fontTableCharset = -1000 - parameter;  // an explicit code page
        }
        return;
    }
    // The parts are only remembered here; the semicolon in handleText turns them into an entry.
    if (m_state.destination == Destination::ColorTable) {
        if (id == Word::red) m_red = parameter;
        else if (id == Word::green) m_green = parameter;
        else if (id == Word::blue) m_blue = parameter;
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
        flushBytes();
        // The parameter is a signed 16-bit number, so code units above 32767 come as negatives:
        // -3913 + 65536 gives 61623, which is U+F0B7.
        const int unit = parameter < 0 ? parameter + 65536 : parameter;
        if (!m_state.hidden && unit >= 0 && unit <= 0xFFFF) {
            appendText(QChar(char16_t(unit)));
        }
        m_skipCharacters = m_state.unicodeSkip;
        return;
    }
    if (m_skipCharacters > 0) {
        // A control word counts as one skipped character.
        --m_skipCharacters;
        return;
    }
    // The words below may change the codec, the font or the paragraph, and the bytes belong to
    // what was in force before.
    flushBytes();

    // Document.
    if (id == Word::ansicpg && hasParameter) {
        const QByteArray codec = RtfReader::codecNameForCodePage(parameter);
        // An unknown code page keeps the codec set before.
        if (!codec.isEmpty()) m_documentCodec = codec;
        return;
    }
    if (id == Word::mac) { m_documentCodec = "macintosh"; return; }
    if (id == Word::pc) { m_documentCodec = "IBM437"; return; }
    if (id == Word::pca) { m_documentCodec = "IBM850"; return; }
    // Also becomes the current font, for text that comes before any \f. The font need not be in
    // the table yet, as the number is looked up only when it is used.
    if (id == Word::deff && hasParameter) { m_defaultFont = parameter; m_state.font = parameter; m_formatDirty = true; return; }
    if (id == Word::uc && hasParameter) { m_state.unicodeSkip = std::max(parameter, 0); return; }

    // Paragraphs and breaks.
    if (id == Word::par || id == Word::sect || id == Word::page || id == Word::row) {
        // All of these breaks become an ordinary paragraph end, and in hidden text they add
        // nothing.
        if (!m_state.hidden) endParagraph();
        return;
    }
    // Resets the paragraph fields only; plain does the same for the character fields.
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
    // Measures stay in twips until currentBlockFormat converts them; a word without a number sets
    // 0.
    if (id == Word::li) { m_state.leftIndent = parameter; return; }
    if (id == Word::ri) { m_state.rightIndent = parameter; return; }
    if (id == Word::fi) { m_state.firstIndent = parameter; return; }
    if (id == Word::sb) { m_state.spaceBefore = parameter; return; }
    if (id == Word::sa) { m_state.spaceAfter = parameter; return; }

    const QString special = specialCharacter(word);
    if (!special.isEmpty()) {
        if (!m_state.hidden) appendString(special);
        return;
    }

    // Character formats.
    const bool on = !hasParameter || parameter != 0;
    // Marks the format only when the value really changes, so repeating a word such as \f0 causes
    // no new lookup.
    auto set = [this](auto& field, auto value) {
        if (field != value) {
            field = value;
            m_formatDirty = true;
        }
    };
    if (id == Word::plain) {
        State reset;
        reset.destination = m_state.destination;
        reset.unicodeSkip = m_state.unicodeSkip;
        reset.alignment = m_state.alignment;
        reset.leftIndent = m_state.leftIndent;
        reset.rightIndent = m_state.rightIndent;
        reset.firstIndent = m_state.firstIndent;
        reset.spaceBefore = m_state.spaceBefore;
        reset.spaceAfter = m_state.spaceAfter;
        // The font named by deff, or -1 when there was none.
        reset.font = m_defaultFont;
        m_state = reset;
        m_formatDirty = true;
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

void Parser::appendText(QChar character) {
    if (character == u'\n') {
        endParagraph();
        return;
    }
    m_result.string.append(character, currentCharFormat());
    m_paragraphHasContent = true;
}

void Parser::appendString(const QString& text) {
    for (const QChar c : text) {
        appendText(c);
    }
}

// Decodes the waiting bytes in one piece with the current font's codec, so it has to run before
// the font, the destination or the paragraph changes.
void Parser::flushBytes() {
    if (m_pendingBytes.isEmpty()) {
        return;
    }
    QStringDecoder* decoder = decoderFor(currentCodec());
    QString text = decoder ? decoder->decode(m_pendingBytes) : QString::fromLatin1(m_pendingBytes);
    if (decoder) {
        // The decoder is shared with later calls and remembers an unfinished character, which must
        // not join onto unrelated bytes.
        decoder->resetState();
    }
    m_pendingBytes.clear();
    for (const QChar c : std::as_const(text)) {
        // Dropped so that a decoded CR LF pair ends one paragraph, through its line feed alone.
        if (c == u'\r') continue;
        appendText(c);
    }
}

QByteArray Parser::currentCodec() const {
    const auto font = m_fonts.constFind(m_state.font);
    // A font missing from the table, or one without a codec, leaves the choice to the document.
    if (font != m_fonts.cend() && !font->codec.isEmpty()) {
        return font->codec;
    }
    return m_documentCodec;
}

// Makes one decoder for each codec name and keeps ownership of it. A name that Qt cannot serve
// gets a Latin-1 decoder, stored under the name asked for, so the failed attempt is not repeated
// and the result is not null.
QStringDecoder* Parser::decoderFor(const QByteArray& codec) {
    if (auto found = m_decoders.constFind(codec); found != m_decoders.cend()) {
        return found.value();
    }
    auto decoder = std::make_unique<QStringDecoder>(codec.constData());
    QStringDecoder* result = decoder->isValid() ? decoder.get() : nullptr;
    if (!result) {
        auto fallback = std::make_unique<QStringDecoder>(QStringConverter::Latin1);
        result = fallback.get();
        m_decoderStore.push_back(std::move(fallback));
    }
    m_decoderStore.push_back(std::move(decoder));
    m_decoders.insert(codec, result);
    return result;
}

// Works in three steps: m_format while nothing changed, then the cache, then a new format built
// from the state and the tables.
QTextCharFormat Parser::currentCharFormat() {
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
    const auto font = m_fonts.constFind(m_state.font);
    // Text in no known font is shown in the reader's default face.
    const QString family = font != m_fonts.cend() && !font->name.isEmpty() ? font->name : QStringLiteral("Helvetica");
    format.setFontFamilies(QStringList{family});
    format.setFontPointSize(m_state.halfPoints / 2.0);
    if (m_state.bold) format.setFontWeight(QFont::Bold);
    if (m_state.italic) format.setFontItalic(true);
    if (m_state.underline) format.setFontUnderline(true);
    if (m_state.strike) format.setFontStrikeOut(true);
    if (m_state.script > 0) format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (m_state.script < 0) format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // Index 0, an index past the table's end and an "auto" entry all leave the colour unset.
    if (m_state.foreground > 0 && m_state.foreground < m_colors.size() && m_colors[m_state.foreground].isValid()) {
        format.setForeground(m_colors[m_state.foreground]);
    }
    if (m_state.background > 0 && m_state.background < m_colors.size() && m_colors[m_state.background].isValid()) {
        format.setBackground(m_colors[m_state.background]);
    }
    m_format = format;
    if (cacheable) {
        m_formatCache.insert(key, format);
    }
    return m_format;
}

// Converts the twips of the paragraph fields, so \li720 gives a left margin of 36. Zero values
// leave their property unset.
QTextBlockFormat Parser::currentBlockFormat() const {
    QTextBlockFormat format;
    format.setAlignment(m_state.alignment);
    constexpr double twipsPerPixel = 20.0;  // a point is a logical pixel
    if (m_state.leftIndent) format.setLeftMargin(m_state.leftIndent / twipsPerPixel);
    if (m_state.rightIndent) format.setRightMargin(m_state.rightIndent / twipsPerPixel);
    if (m_state.firstIndent) format.setTextIndent(m_state.firstIndent / twipsPerPixel);
    if (m_state.spaceBefore) format.setTopMargin(m_state.spaceBefore / twipsPerPixel);
    if (m_state.spaceAfter) format.setBottomMargin(m_state.spaceAfter / twipsPerPixel);
    return format;
}

void Parser::endParagraph() {
    // The line feed takes the current character format.
    currentCharFormat();
    m_result.string.endParagraph(currentBlockFormat(), true);
    m_paragraphHasContent = false;
}

// Stores the entry being read and clears its parts for the next one. It is reached from a
// semicolon, from the next \f or from the end of the entry's group.
void Parser::finishFontEntry() {
    if (!m_fontTableBytes.isEmpty()) {
        QStringDecoder* decoder = decoderFor(m_fontTableCharset >= 0
                                                 ? RtfReader::codecNameForCharset(m_fontTableCharset)
                                                 : m_documentCodec);
        m_fontTableName += decoder ? decoder->decode(m_fontTableBytes) : QString();
        if (decoder) decoder->resetState();
        m_fontTableBytes.clear();
    }
    // Text without an \f number before it has no key to be stored under and is dropped.
    if (m_fontTableCurrent >= 0) {
        FontEntry entry;
        entry.name = m_fontTableName.trimmed();
        // With a charset of -1 neither branch applies, and the empty codec makes currentCodec use
        // the document's.
        if (m_fontTableCharset <= -1000) {
            entry.codec = RtfReader::codecNameForCodePage(-(m_fontTableCharset + 1000));
        } else if (m_fontTableCharset >= 0) {
            entry.codec = RtfReader::codecNameForCharset(m_fontTableCharset);
        }
        // A number that is already in the table gets the new entry in place of the old.
        m_fonts.insert(m_fontTableCurrent, entry);
        m_formatDirty = true;
        // Formats built earlier may hold the default face or an older name for this number.
        m_formatCache.clear();
    }
    m_fontTableName.clear();
    m_fontTableCurrent = -1;
    m_fontTableCharset = -1;
}

// Appends one colour at the next index. For ;\red255\green0\blue0; the first semicolon adds "auto"
// at 0 and the second adds red at 1.
void Parser::finishColorEntry() {
    if (m_red < 0 && m_green < 0 && m_blue < 0) {
        m_colors.append(QColor());  // "auto"
    } else {
        // A part not given is still -1 and clamps to 0.
        m_colors.append(QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255), std::clamp(m_blue, 0, 255)));
    }
    m_red = m_green = m_blue = -1;
    m_formatDirty = true;
    m_formatCache.clear();
}

}  // namespace

// Gives nothing unless the first characters after any white space open an RTF group. An empty
// string fails the test as well, since its slice is empty.
std::optional<RtfReader::Result> RtfReader::read(const QString& rtf) {
    qsizetype start = 0;
    while (start < rtf.size() && rtf[start].isSpace()) {
        ++start;
    }
    if (!QStringView(rtf).mid(start, 5).startsWith(u"{\\rtf")) {
        return std::nullopt;
    }
    Parser parser(rtf);
    return parser.run();
}

// An empty result means that the number has no codec here; ansicpg then keeps the former one.
QByteArray RtfReader::codecNameForCodePage(int codePage) {
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 866: return "IBM866";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "cp949";
    case 950: return "Big5";
    case 1200: return "UTF-16LE";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    default:
        break;
    }
    if (codePage >= 1250 && codePage <= 1258) {
        return "windows-" + QByteArray::number(codePage);
    }
    return {};
}

// An empty result, for charset 1 or an unlisted number, makes the font follow the document's code
// page.
QByteArray RtfReader::codecNameForCharset(int charset) {
    switch (charset) {
    case 0: return "windows-1252";
    case 1: return {};  // default: the document's code page
    case 2: return "windows-1252";  // symbol fonts keep their bytes
    case 77: return "macintosh";
    case 128: return "Shift_JIS";
    case 129: return "cp949";
    case 134: return "GBK";
    case 136: return "Big5";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 163: return "windows-1258";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 204: return "windows-1251";
    case 222: return "windows-874";
    case 238: return "windows-1250";
    default: return {};
    }
}
