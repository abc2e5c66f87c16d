/*
 * Entry point for turning RTF into formatted text: it checks how the input begins, hands it to a
 * parser made for that one call, and maps code page and charset numbers to codec names. An empty
 * codec name means that the number has none here, and text in such a font is then decoded by the
 * document's code page.
 */
#include "Utils/RichText/RtfReader.h"

#include "Utils/RichText/RtfParser.h"

std::optional<RtfReader::Result> RtfReader::read(const QString& rtf) {
    qsizetype start = 0;
    while (start < rtf.size() && rtf[start].isSpace()) {
        ++start;
    }
    // The slice is exactly as long as the opening, so {\rtf1 passes; an empty string gives an
    // empty slice and fails.
    if (!QStringView(rtf).mid(start, 5).startsWith(u"{\\rtf")) {
        return std::nullopt;
    }
    RtfParser parser(rtf);
    return parser.run();
}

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
        // For example, 1251 gives windows-1251.
        return "windows-" + QByteArray::number(codePage);
    }
    return {};
}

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
