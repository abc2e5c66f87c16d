#include "Utils/HtmlParseBound.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace HtmlParseBound {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Elements that never hold children, or whose end the parser implies when a
// sibling starts (counting them would see lists and tables as deep).
const QSet<QByteArray>& uncounted() {
    static const QSet<QByteArray> names{
        "area", "base", "basefont", "bgsound", "br",    "col",   "embed",    "frame",   "hr",   "img",  "input",
        "keygen", "link", "meta",   "param",   "source", "track", "wbr",     "p",       "li",   "dt",   "dd",
        "option", "optgroup", "tr", "td",      "th",    "tbody", "thead",    "tfoot",   "rb",   "rt",   "rp",
        "rtc",  "colgroup", "caption", "html", "head",  "body"};
    return names;
}

// Elements whose content is text up to their own end tag.
const QSet<QByteArray>& rawText() {
    static const QSet<QByteArray> names{"script", "style",   "textarea", "title",   "xmp",
                                        "iframe", "noembed", "noframes", "noscript"};
    return names;
}

// Formatting elements: the parser answers their misnested end tags by
// reopening clones of them (the adoption agency), which nests ever deeper.
const QSet<QByteArray>& formatting() {
    static const QSet<QByteArray> names{"a",     "b",      "big", "code", "em", "font", "i",
                                        "nobr",  "s",      "small", "strike", "strong", "tt", "u"};
    return names;
}

// Start tags that leave SVG or MathML for HTML ("font" only with a colour,
// face or size).
const QSet<QByteArray>& breakOut() {
    static const QSet<QByteArray> names{
        "b",  "big", "blockquote", "body", "br", "center", "code",  "dd",     "div",    "dl",  "dt", "em",
        "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta",
        "nobr", "ol", "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup", "table", "tt",
        "u",  "ul",  "var"};
    return names;
}

// Elements of SVG and MathML inside which HTML is parsed again.
const QSet<QByteArray>& integrationPoints() {
    static const QSet<QByteArray> names{"foreignobject", "desc", "title", "mi", "mo", "mn", "ms", "mtext",
                                        "annotation-xml"};
    return names;
}

// Position of "</name" (any case) from `from`, or -1.
qsizetype findEndTag(const QByteArray& html, const QByteArray& name, qsizetype from) {
    const qsizetype size = html.size();
    for (qsizetype at = html.indexOf("</", from); at >= 0; at = html.indexOf("</", at + 2)) {
        if (at + 2 + name.size() > size) {
            return -1;
        }
        bool same = true;
        for (qsizetype k = 0; k < name.size() && same; ++k) {
            same = lower(html.at(at + 2 + k)) == name.at(k);
        }
        if (same) {
            return at;
        }
    }
    return -1;
}

// Where a comment whose text starts at `from` ends (past its closing
// characters), or -1. Every ending the tokenizer knows counts, the earliest
// first: "<!-->", "<!--->", "-->" and "--!>".
qsizetype commentEnd(const QByteArray& html, qsizetype from) {
    if (html.mid(from, 1) == ">") {
        return from + 1;
    }
    if (html.mid(from, 2) == "->") {
        return from + 2;
    }
    const qsizetype plain = html.indexOf("-->", from);
    const qsizetype bang = html.indexOf("--!>", from);
    if (plain < 0 && bang < 0) {
        return -1;
    }
    if (bang < 0 || (plain >= 0 && plain < bang)) {
        return plain + 3;
    }
    return bang + 4;
}

// A tag name from `from`: up to a space, "/" or ">", lower-cased.
QByteArray tagName(const QByteArray& html, qsizetype from, qsizetype& end) {
    const qsizetype size = html.size();
    end = from;
    while (end < size && !isSpace(html.at(end)) && html.at(end) != '/' && html.at(end) != '>') {
        ++end;
    }
    QByteArray name = html.mid(from, end - from);
    for (char& c : name) {
        c = lower(c);
    }
    return name;
}

struct StartTag {
    qsizetype end = -1;  // position of its ">", -1 when the text ends inside the tag
    int attributes = 0;
    bool selfClosing = false;
    bool fontStyling = false;  // a "color", "face" or "size" attribute
};

struct OpenElement {
    QByteArray name;
    bool foreignInside = false;  // SVG or MathML rules apply to its children
};

// Reads the attributes of a start tag as the tokenizer does: quoted values
// may hold ">" and blanks.
StartTag readStartTag(const QByteArray& html, qsizetype from, int maxAttributes) {
    const qsizetype size = html.size();
    StartTag tag;
    qsizetype at = from;
    while (at < size) {
        while (at < size && (isSpace(html.at(at)) || html.at(at) == '/')) {
            tag.selfClosing = html.at(at) == '/';
            ++at;
        }
        if (at >= size) {
            return tag;
        }
        if (html.at(at) == '>') {
            tag.end = at;
            return tag;
        }
        tag.selfClosing = false;
        const qsizetype nameStart = at;
        ++at;  // the name's first character may be anything, "=" included
        while (at < size && !isSpace(html.at(at)) && html.at(at) != '/' && html.at(at) != '>'
               && html.at(at) != '=') {
            ++at;
        }
        if (at - nameStart == 4 || at - nameStart == 5) {
            QByteArray name = html.mid(nameStart, at - nameStart);
            for (char& c : name) {
                c = lower(c);
            }
            tag.fontStyling = tag.fontStyling || name == "color" || name == "face" || name == "size";
        }
        if (++tag.attributes > maxAttributes) {
            tag.end = at;
            return tag;
        }
        while (at < size && isSpace(html.at(at))) {
            ++at;
        }
        if (at >= size || html.at(at) != '=') {
            continue;
        }
        ++at;
        while (at < size && isSpace(html.at(at))) {
            ++at;
        }
        if (at < size && (html.at(at) == '"' || html.at(at) == '\'')) {
            const qsizetype close = html.indexOf(html.at(at), at + 1);
            if (close < 0) {
                return tag;
            }
            at = close + 1;
        } else {
            while (at < size && !isSpace(html.at(at)) && html.at(at) != '>') {
                ++at;
            }
        }
    }
    return tag;
}

}  // namespace

qsizetype boundedLength(const QByteArray& html, int maxDepth, int maxAttributes) {
    const qsizetype size = html.size();
    std::vector<OpenElement> open;  // the elements open now, innermost last
    QHash<QByteArray, int> openCount;
    auto pop = [&] {
        --openCount[open.back().name];
        open.pop_back();
    };
    qsizetype i = 0;
    while (i < size) {
        const qsizetype lt = html.indexOf('<', i);
        if (lt < 0 || lt + 1 >= size) {
            break;
        }
        const char next = html.at(lt + 1);
        if (next == '!' || next == '?') {
            const qsizetype end = html.mid(lt, 4) == "<!--" ? commentEnd(html, lt + 4) : html.indexOf('>', lt) + 1;
            if (end <= 0) {
                return lt;
            }
            i = end;
            continue;
        }
        if (next == '/') {
            if (lt + 2 >= size || !isAsciiLetter(html.at(lt + 2))) {
                i = lt + 2;
                continue;
            }
            qsizetype nameEnd = 0;
            const QByteArray name = tagName(html, lt + 2, nameEnd);
            const qsizetype gt = html.indexOf('>', nameEnd);
            if (gt < 0) {
                return lt;
            }
            i = gt + 1;
            // An end tag of nothing open closes nothing; a formatting element's
            // end tag that is not the innermost one leaves everything open.
            if (openCount.value(name) == 0 || (formatting().contains(name) && open.back().name != name)) {
                continue;
            }
            while (!open.empty()) {
                const bool found = open.back().name == name;
                pop();
                if (found) {
                    break;
                }
            }
            continue;
        }
        if (!isAsciiLetter(next)) {
            i = lt + 1;
            continue;
        }
        qsizetype nameEnd = 0;
        const QByteArray name = tagName(html, lt + 1, nameEnd);
        const StartTag tag = readStartTag(html, nameEnd, maxAttributes);
        if (tag.attributes > maxAttributes) {
            return lt;
        }
        if (tag.end < 0) {
            return lt;  // the text ends inside the tag
        }
        i = tag.end + 1;
        bool foreign = !open.empty() && open.back().foreignInside;
        if (foreign && (breakOut().contains(name) || (name == "font" && tag.fontStyling))) {
            // Back to HTML: the SVG or MathML elements close.
            while (!open.empty() && open.back().foreignInside) {
                pop();
            }
            foreign = false;
        }
        const bool entersForeign = name == "svg" || name == "math";
        if (!foreign && name == "plaintext") {
            return lt;  // nothing after it would be markup
        }
        if (!foreign && rawText().contains(name)) {
            const qsizetype close = findEndTag(html, name, i);
            if (close < 0) {
                return lt;
            }
            i = close;
            continue;
        }
        // "/>" ends an element only in SVG and MathML; an HTML element stays open.
        if ((tag.selfClosing && (foreign || entersForeign)) || (!foreign && uncounted().contains(name))) {
            continue;
        }
        if (int(open.size()) >= maxDepth) {
            return lt;
        }
        const bool foreignInside = entersForeign || (foreign && !integrationPoints().contains(name));
        open.push_back(OpenElement{name, foreignInside});
        ++openCount[name];
    }
    return size;
}

QString bounded(const QString& html, int maxDepth, int maxAttributes) {
    const QByteArray utf8 = html.toUtf8();
    const qsizetype length = boundedLength(utf8, maxDepth, maxAttributes);
    if (length == utf8.size()) {
        return html;
    }
    // The cut lies before a "<", never inside a character.
    return QString::fromUtf8(utf8.constData(), length);
}

}  // namespace HtmlParseBound
