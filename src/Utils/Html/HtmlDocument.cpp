/*
 * Turns HTML bytes into a gumbo tree and answers small selector queries on it. Parsing first cuts
 * the input with HtmlParseBound, and in metadata scope also after the last relevant tag, then
 * keeps both the cut bytes and the tree under shared ownership. Queries turn a selector text into
 * a Selector, walk the tree with an explicit stack and wrap each match in an HtmlElement that
 * shares the tree. Unknown tag names are read back from the source bytes, so those must live as
 * long as the tree is queried.
 */
#include "Utils/Html/HtmlDocument.h"

#include "Utils/Html/HtmlParseBound.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

struct Selector {
    QByteArray tag;  // lower case; empty matches any element
    GumboTag tagId = GUMBO_TAG_UNKNOWN;
    QByteArray attribute;
    QByteArray value;
    bool hasAttribute = false;
};

// Splits at the first bracket. For meta[name="title"] the bracket is at 4, the inner part is the
// 12 characters name="title", its "=" is at 4, and stripping the quotes leaves the value title.
// Without a closing bracket at the end, only the tag part takes effect.
Selector parseSelector(const QString& text) {
    Selector selector;
    const QString trimmed = text.trimmed();
    const qsizetype bracket = trimmed.indexOf(QLatin1Char('['));
    selector.tag = (bracket < 0 ? trimmed : trimmed.left(bracket)).toLower().toUtf8();
    selector.tagId = selector.tag.isEmpty() ? GUMBO_TAG_UNKNOWN : gumbo_tag_enum(selector.tag.constData());
    if (bracket >= 0 && trimmed.endsWith(QLatin1Char(']'))) {
        const QString inner = trimmed.mid(bracket + 1, trimmed.size() - bracket - 2);
        const qsizetype eq = inner.indexOf(QLatin1Char('='));
        selector.hasAttribute = true;
        selector.attribute = (eq < 0 ? inner : inner.left(eq)).trimmed().toLower().toUtf8();
        if (eq >= 0) {
            QString value = inner.mid(eq + 1).trimmed();
            // The size check keeps a lone quote character from being taken as both the opening and
            // the closing one.
            if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
                && value.back() == value.front()) {
                value = value.mid(1, value.size() - 2);
            }
            selector.value = value.toUtf8();
        }
    }
    return selector;
}

QByteArray tagNameOf(const GumboNode* node) {
    const GumboElement& element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        return QByteArray(gumbo_normalized_tagname(element.tag));
    }
    // For a tag gumbo has no enum for, original_tag spans the whole tag as written; the call
    // narrows it to the bare name. The piece points into the buffer held by HtmlDocument::source_,
    // which an HtmlElement does not own.
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    return QByteArray(piece.data, int(piece.length)).toLower();
}

// Template nodes have their own node type and so never match, although collect still walks their
// children.
bool matches(const GumboNode* node, const Selector& selector) {
    if (node->type != GUMBO_NODE_ELEMENT) {
        return false;
    }
    if (!selector.tag.isEmpty()) {
        // Known tags compare by enum alone. An unknown selector tag first needs an unknown
        // element, which spares building a name for ordinary ones.
        if (selector.tagId != GUMBO_TAG_UNKNOWN) {
            if (node->v.element.tag != selector.tagId) {
                return false;
            }
        } else if (node->v.element.tag != GUMBO_TAG_UNKNOWN || tagNameOf(node) != selector.tag) {
            return false;
        }
    }
    if (!selector.hasAttribute) {
        return true;
    }
    const GumboAttribute* attr = gumbo_get_attribute(&node->v.element.attributes, selector.attribute.constData());
    if (!attr) {
        return false;
    }
    // A null value means the selector had no "=", so the attribute's presence is enough.
    if (selector.value.isNull()) {
        return true;
    }
    return std::strcmp(attr->value, selector.value.constData()) == 0;
}

void collect(const GumboNode* node, const Selector& selector, bool includeSelf,
             const std::function<void(const GumboNode*)>& out) {
    // Iterative walk in document order: deep documents must not exhaust the stack.
    QList<const GumboNode*> stack;
    stack.append(node);
    bool first = true;
    while (!stack.isEmpty()) {
        const GumboNode* current = stack.takeLast();
        // Other node types keep different data in the union v, so reading children from them would
        // be invalid.
        if (current->type != GUMBO_NODE_ELEMENT && current->type != GUMBO_NODE_TEMPLATE
            && current->type != GUMBO_NODE_DOCUMENT) {
            continue;
        }
        // The start node is tested only with includeSelf; this is how select returns descendants
        // without the element itself.
        if ((!first || includeSelf) && matches(current, selector)) {
            out(current);
        }
        first = false;
        const GumboVector& children = current->type == GUMBO_NODE_DOCUMENT ? current->v.document.children
                                                                            : current->v.element.children;
        // Pushed last to first, because the stack pops from its end: children A, B, C go in as C,
        // B, A and A is visited next, with its whole subtree before B.
        for (unsigned i = children.length; i > 0; --i) {
            stack.append(static_cast<const GumboNode*>(children.data[i - 1]));
        }
    }
}

// Joins the text below a node in document order, again without recursion. Comments add nothing.
void appendText(const GumboNode* node, QByteArray& out) {
    QList<const GumboNode*> stack{node};
    while (!stack.isEmpty()) {
        const GumboNode* current = stack.takeLast();
        switch (current->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            out.append(current->v.text.text);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            for (unsigned i = current->v.element.children.length; i > 0; --i) {
                stack.append(static_cast<const GumboNode*>(current->v.element.children.data[i - 1]));
            }
            break;
        default:
            break;
        }
    }
}

// Parse errors are of no use here, and gumbo copies the stack of open
// elements into every one it records.
GumboOptions parserOptions() {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    return options;
}

// The name must be given in lower case. A delimiter has to follow it, so "link" does not accept
// "<links>", and the length check reserves one byte for that delimiter.
bool startsWithTag(const char* at, qsizetype available, const char* name) {
    const qsizetype length = qsizetype(std::strlen(name));
    if (available < length + 1) {
        return false;
    }
    for (qsizetype i = 0; i < length; ++i) {
        const char c = at[i];
        if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != name[i]) {
            return false;
        }
    }
    const char after = at[length];
    return after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\n' || after == '\r'
        || after == '\f';
}

// Where the last title, meta or link tag of the text ends: everything the
// metadata selections can see lies before it, and the parser's result for
// those elements does not depend on what follows.
qsizetype metadataExtent(const QByteArray& html) {
    // In "<title>A</title><p>x" the opening tag sets the extent to 7 and the closing tag raises it
    // to 16; "<p" leaves it there, so 16 of 20 bytes remain. With no such tag the result is 0.
    const char* data = html.constData();
    const qsizetype size = html.size();
    qsizetype extent = 0;
    for (const char* at = static_cast<const char*>(std::memchr(data, '<', size)); at;) {
        const qsizetype position = at - data;
        const char* next = at + 1;
        const qsizetype available = size - position - 1;
        if (startsWithTag(next, available, "meta") || startsWithTag(next, available, "link")
            || startsWithTag(next, available, "title") || startsWithTag(next, available, "/title")) {
            const char* close = static_cast<const char*>(std::memchr(next, '>', available));
            // A tag with no ">" after it keeps the text to its end.
            extent = close ? close - data + 1 : size;
        }
        if (position + 1 >= size) {
            break;
        }
        at = static_cast<const char*>(std::memchr(next, '<', available));
    }
    return extent;
}

}  // namespace

QString HtmlElement::tagName() const { return QString::fromUtf8(tagNameOf(node_)); }

QString HtmlElement::attribute(const QString& name) const {
    const GumboAttribute* attr = gumbo_get_attribute(&node_->v.element.attributes, name.toLower().toUtf8().constData());
    return attr ? QString::fromUtf8(attr->value) : QString();
}

bool HtmlElement::hasAttribute(const QString& name) const {
    return gumbo_get_attribute(&node_->v.element.attributes, name.toLower().toUtf8().constData()) != nullptr;
}

QList<HtmlElement> HtmlElement::select(const QString& selector) const {
    QList<HtmlElement> result;
    collect(node_, parseSelector(selector), false,
            [&](const GumboNode* n) { result.append(HtmlElement(owner_, n)); });
    return result;
}

std::optional<HtmlDocument> HtmlDocument::parse(const QByteArray& utf8, const QString& baseUrl, Scope scope) {
    HtmlDocument document;
    qsizetype length = HtmlParseBound::boundedLength(utf8);
    if (scope == Scope::Metadata) {
        // Both limits are prefix lengths of the same bytes, so the smaller one satisfies both.
        length = std::min(length, metadataExtent(utf8));
    }
    // The tree holds pointers into these bytes. Sharing the array keeps their address fixed when
    // the document is copied or moved.
    document.source_ = std::make_shared<QByteArray>(utf8.left(length));
    const GumboOptions options = parserOptions();
    GumboOutput* output =
        gumbo_parse_with_options(&options, document.source_->constData(), size_t(document.source_->size()));
    if (!output) {
        return std::nullopt;
    }
    document.output_ = std::shared_ptr<GumboOutput>(output, [](GumboOutput* o) {
        // The default options fit here because parserOptions changes only max_errors, so the
        // allocator functions are the same ones that built the tree.
        gumbo_destroy_output(&kGumboDefaultOptions, o);
    });
    document.baseUrl_ = baseUrl;
    return document;
}

QString HtmlDocument::title() const {
    std::optional<QByteArray> text;
    Selector selector = parseSelector(QStringLiteral("title"));
    collect(output_->document, selector, false, [&](const GumboNode* n) {
        // The callback cannot stop the walk, so later matches are skipped here. The optional tells
        // "none yet" from an empty first title, which therefore still wins over a later one with
        // text.
        if (!text) {
            QByteArray bytes;
            appendText(n, bytes);
            text = bytes;
        }
    });
    return text ? QString::fromUtf8(*text).simplified() : QString();
}

std::optional<HtmlElement> HtmlDocument::head() const {
    Selector selector = parseSelector(QStringLiteral("head"));
    std::optional<HtmlElement> found;
    collect(output_->document, selector, false, [&](const GumboNode* n) {
        if (!found) {
            found = HtmlElement(output_, n);
        }
    });
    return found;
}

QList<HtmlElement> HtmlDocument::select(const QString& selector) const {
    QList<HtmlElement> result;
    collect(output_->document, parseSelector(selector), false,
            [&](const GumboNode* n) { result.append(HtmlElement(output_, n)); });
    return result;
}

QString HtmlDocument::attribute(const QList<HtmlElement>& selection, const QString& name) {
    for (const HtmlElement& element : selection) {
        // Presence decides, not content: a first element whose attribute is empty ends the search
        // with an empty text, even if a later element has a value.
        if (element.hasAttribute(name)) {
            return element.attribute(name);
        }
    }
    return QString();
}
