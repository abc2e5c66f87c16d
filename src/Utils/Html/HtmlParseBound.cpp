#include "Utils/Html/HtmlParseBound.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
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
                                        "iframe", "noembed", "noframes"};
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
// first: "<!-->", "<!--->", "-->" and "--!>". Both long endings begin with
// "--", so one pass over the dashes finds the earliest: the scan never looks
// past the comment's end (a page of many comments is read once).
qsizetype commentEnd(const QByteArray& html, qsizetype from) {
    const qsizetype size = html.size();
    const char* const data = html.constData();
    if (from < size && data[from] == '>') {
        return from + 1;
    }
    if (from + 1 < size && data[from] == '-' && data[from + 1] == '>') {
        return from + 2;
    }
    for (qsizetype at = from; at + 2 < size;) {
        const void* dash = std::memchr(data + at, '-', size_t(size - 2 - at));
        if (!dash) {
            return -1;
        }
        at = static_cast<const char*>(dash) - data;
        if (data[at + 1] == '-') {
            if (data[at + 2] == '>') {
                return at + 3;
            }
            if (data[at + 2] == '!' && at + 3 < size && data[at + 3] == '>') {
                return at + 4;
            }
        }
        ++at;
    }
    return -1;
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
    bool html = false;           // opened as an HTML element
    // The nearest element at or below this one that an end tag cannot reach
    // past: a scope boundary for the end tags of special elements, any special
    // element for the others (-1: none).
    int scopeBarrier = -1;
    int specialBarrier = -1;
};

// Elements the parser treats specially: an end tag of an ordinary element
// that meets one of them on its way down closes nothing.
const QSet<QByteArray>& special() {
    static const QSet<QByteArray> names{
        "address", "applet",   "area",     "article",  "aside",    "base",     "basefont", "bgsound",
        "blockquote", "body",  "br",       "button",   "caption",  "center",   "col",      "colgroup",
        "dd",      "details",  "dir",      "div",      "dl",       "dt",       "embed",    "fieldset",
        "figcaption", "figure", "footer",  "form",     "frame",    "frameset", "h1",       "h2",
        "h3",      "h4",       "h5",       "h6",       "head",     "header",   "hgroup",   "hr",
        "html",    "iframe",   "img",      "input",    "keygen",   "li",       "link",     "listing",
        "main",    "marquee",  "menu",     "meta",     "nav",      "noembed",  "noframes", "noscript",
        "object",  "ol",       "p",        "param",    "plaintext", "pre",     "script",   "section",
        "select",  "source",   "style",    "summary",  "table",    "tbody",    "td",       "template",
        "textarea", "tfoot",   "th",       "thead",    "title",    "tr",       "track",    "ul",
        "wbr",     "xmp",      "mi",       "mo",       "mn",       "ms",       "mtext",    "annotation-xml",
        "foreignobject", "desc"};
    return names;
}

// Where the end tags of special elements stop looking (the parser's scope),
// and the containers whose insertion modes ignore outer end tags.
const QSet<QByteArray>& scopeBoundaries() {
    static const QSet<QByteArray> names{"applet", "caption", "html",  "table", "td",    "th",
                                        "marquee", "object", "template", "mi",  "mo",    "mn",
                                        "ms",     "mtext",   "annotation-xml", "foreignobject", "desc", "title",
                                        "frameset", "select"};
    return names;
}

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
    QHash<QByteArray, std::vector<int>> positions;  // where each name is open, innermost last
    QHash<QByteArray, int> htmlOpen;  // how often each name is open as an HTML element
    auto pop = [&] {
        positions[open.back().name].pop_back();
        if (open.back().html) {
            --htmlOpen[open.back().name];
        }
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
            // An end tag of nothing open closes nothing, nor one that meets a
            // barrier first; a formatting element's end tag that is not the
            // innermost one leaves everything open.
            const auto where = positions.constFind(name);
            if (where == positions.cend() || where->empty()) {
                continue;
            }
            const int at = where->back();
            const OpenElement& innermost = open.back();
            if (formatting().contains(name) ? at != int(open.size()) - 1
                                            : at < (special().contains(name) ? innermost.scopeBarrier
                                                                             : innermost.specialBarrier)) {
                continue;
            }
            while (int(open.size()) > at) {
                pop();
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
        const auto isOpen = [&](const QByteArray& n) {
            const auto found = positions.constFind(n);
            return found != positions.cend() && !found->empty();
        };
        const auto isOpenAsHtml = [&](const QByteArray& n) { return htmlOpen.value(n) > 0; };
        bool foreign = !open.empty() && open.back().foreignInside;
        if (foreign && (breakOut().contains(name) || (name == "font" && tag.fontStyling))) {
            // Back to HTML. The parser closes the SVG or MathML elements; here
            // they stay counted, and what follows is read as HTML.
            for (auto it = open.rbegin(); it != open.rend() && it->foreignInside; ++it) {
                it->foreignInside = false;
            }
            foreign = false;
        }
        // A select inside another one only closes the outer one in valid
        // markup; with SVG in between it makes gumbo 0.10 fail an assertion
        // and abort the process. Nothing after it is read.
        if (name == "select" && isOpen(QByteArrayLiteral("select"))) {
            return lt;
        }
        // So do table and template tags inside HTML that sits in SVG or MathML
        // within a table or select. Real pages do not nest them this way.
        static const QSet<QByteArray> tableParts{"table", "tbody", "thead",    "tfoot",    "tr",      "td",
                                                 "th",    "caption", "col",    "colgroup", "template", "frameset"};
        if (tableParts.contains(name) && (isOpen(QByteArrayLiteral("table")) || isOpen(QByteArrayLiteral("select")))
            && std::any_of(integrationPoints().cbegin(), integrationPoints().cend(), isOpen)) {
            return lt;
        }
        // Inside a select or a frameset the parser ignores SVG and MathML.
        const bool entersForeign =
            (name == "svg" || name == "math") && !isOpenAsHtml(QByteArrayLiteral("select"))
            && !isOpenAsHtml(QByteArrayLiteral("frameset"));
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
        OpenElement element{name, entersForeign || (foreign && !integrationPoints().contains(name)), !foreign};
        const int index = int(open.size());
        element.scopeBarrier = scopeBoundaries().contains(name) ? index : (open.empty() ? -1 : open.back().scopeBarrier);
        element.specialBarrier = special().contains(name) || scopeBoundaries().contains(name)
                                   ? index
                                   : (open.empty() ? -1 : open.back().specialBarrier);
        open.push_back(std::move(element));
        positions[name].push_back(index);
        if (!foreign) {
            ++htmlOpen[name];
        }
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
