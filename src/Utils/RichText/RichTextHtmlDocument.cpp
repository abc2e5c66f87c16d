/*
 * Parses HTML with gumbo and answers simple selector, attribute and text queries on the tree. The
 * UTF-8 source is stored next to the gumbo output because the tree's original-tag pieces point
 * into that buffer; both move together. select walks the tree and wraps the nodes it finds as
 * Elements, which hold raw pointers and are valid only while the tree lives. A moved-from document
 * has no tree, so select and text must not be called on it.
 */
#include "Utils/RichText/RichTextHtmlDocument.h"

#include "Utils/Html/HtmlParseBound.h"

#include <QRegularExpression>

#include <gumbo.h>

namespace {

struct SimpleSelector {
    QString tag;        // empty: any tag
    QString attribute;  // empty: no attribute test
};

std::optional<QList<SimpleSelector>> parseSelectorList(const QString& selector) {
    // Both parts are optional: "font[color]" gives tag "font" and attribute "color", "[style]"
    // gives an empty tag. Other forms, such as a class or descendant selector, fail the match.
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z][A-Za-z0-9-]*)?(?:\\[([A-Za-z_:][-A-Za-z0-9_:.]*)\\])?$"));
    QList<SimpleSelector> result;
    for (const QString& piece : selector.split(u',')) {
        const QString trimmed = piece.trimmed();
        const auto match = pattern.match(trimmed);
        // The pattern accepts an empty piece, so emptiness is tested separately; one bad piece
        // rejects the whole list.
        if (trimmed.isEmpty() || !match.hasMatch()) {
            return std::nullopt;
        }
        result.append(SimpleSelector{match.captured(1).toLower(), match.captured(2).toLower()});
    }
    return result;
}

QString lowerTagName(const GumboNode* node) {
    if (node->type != GUMBO_NODE_ELEMENT) {
        return {};
    }
    const GumboElement& element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        return QString::fromUtf8(gumbo_normalized_tagname(element.tag));
    }
    // gumbo_tag_from_original_text narrows the piece to the bare name in place, so it gets a copy;
    // the node's own original tag, which innerHtml needs, stays intact.
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    return QString::fromUtf8(original.data, qsizetype(original.length)).toLower();
}

const GumboAttribute* findAttribute(const GumboNode* node, const QString& name) {
    if (node->type != GUMBO_NODE_ELEMENT) {
        return nullptr;
    }
    const QByteArray utf8 = name.toLower().toUtf8();
    return gumbo_get_attribute(&node->v.element.attributes, utf8.constData());
}

bool matchesSimple(const GumboNode* node, const SimpleSelector& selector) {
    if (node->type != GUMBO_NODE_ELEMENT) {
        return false;
    }
    if (!selector.tag.isEmpty() && lowerTagName(node) != selector.tag) {
        return false;
    }
    return selector.attribute.isEmpty() || findAttribute(node, selector.attribute) != nullptr;
}

void collectMatching(const GumboNode* node, const QList<SimpleSelector>& selectors, QList<const GumboNode*>& out) {
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE &&
        node->type != GUMBO_NODE_DOCUMENT) {
        return;
    }
    if (node->type == GUMBO_NODE_ELEMENT) {
        for (const SimpleSelector& selector : selectors) {
            if (matchesSimple(node, selector)) {
                out.append(node);
                // One hit is enough: a font element with a color attribute fits both parts of
                // "[color], font[color]" but must be listed once.
                break;
            }
        }
    }
    // Template nodes keep their children in v.element as well. A node is added before its children
    // are visited, which gives document order.
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        collectMatching(static_cast<const GumboNode*>(children.data[i]), selectors, out);
    }
}

void appendTextOf(const GumboNode* node, QString& out) {
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        out += QString::fromUtf8(node->v.text.text);
        return;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const GumboTag tag = node->v.element.tag;
        if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE) {
            return;
        }
        if (tag == GUMBO_TAG_BR) {
            // A line break becomes a blank so that the words on both sides stay apart; collapsed
            // later squeezes any surplus.
            out += u' ';
        }
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            appendTextOf(static_cast<const GumboNode*>(children.data[i]), out);
        }
        return;
    }
    case GUMBO_NODE_DOCUMENT: {
        const GumboVector& children = node->v.document.children;
        for (unsigned i = 0; i < children.length; ++i) {
            appendTextOf(static_cast<const GumboNode*>(children.data[i]), out);
        }
        return;
    }
    default:
        return;
    }
}

QString collapsed(const QString& text) {
    return text.simplified();
}

}  // namespace

std::optional<RichTextHtmlDocument> RichTextHtmlDocument::parse(const QString& html) {
    RichTextHtmlDocument document;
    // The source has to reach its final, cut form before parsing, since the tree points into its
    // buffer.
    document.m_source = html.toUtf8();
    // Deep or attribute-laden markup is read up to where it passes the bounds.
    document.m_source.truncate(HtmlParseBound::boundedLength(document.m_source));
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // gumbo copies the open elements into every error it keeps
    document.m_output =
        gumbo_parse_with_options(&options, document.m_source.constData(), size_t(document.m_source.size()));
    if (!document.m_output || !document.m_output->document) {
        return std::nullopt;
    }
    return document;
}

// Moving a QByteArray hands over its buffer without relocating the bytes, so the tree's pointers
// stay valid. The null left behind keeps the other object's destructor from freeing the tree.
RichTextHtmlDocument::RichTextHtmlDocument(RichTextHtmlDocument&& other) noexcept
    : m_source(std::move(other.m_source)), m_output(std::exchange(other.m_output, nullptr)) {}

RichTextHtmlDocument& RichTextHtmlDocument::operator=(RichTextHtmlDocument&& other) noexcept {
    if (this != &other) {
        if (m_output) {
            // The old tree goes before its pointer is overwritten, or it would leak. The default
            // options fit here because parse changes nothing but max_errors.
            gumbo_destroy_output(&kGumboDefaultOptions, m_output);
        }
        m_source = std::move(other.m_source);
        m_output = std::exchange(other.m_output, nullptr);
    }
    return *this;
}

RichTextHtmlDocument::~RichTextHtmlDocument() {
    if (m_output) {
        gumbo_destroy_output(&kGumboDefaultOptions, m_output);
    }
}

std::optional<QList<RichTextHtmlDocument::Element>> RichTextHtmlDocument::select(const QString& selector) const {
    const auto selectors = parseSelectorList(selector);
    if (!selectors) {
        return std::nullopt;
    }
    QList<const GumboNode*> nodes;
    collectMatching(m_output->document, *selectors, nodes);
    QList<Element> result;
    result.reserve(nodes.size());
    for (const GumboNode* node : nodes) {
        result.append(Element(this, node));
    }
    return result;
}

QString RichTextHtmlDocument::text() const {
    QString out;
    appendTextOf(m_output->document, out);
    return collapsed(out);
}

QString RichTextHtmlDocument::Element::tagName() const {
    return lowerTagName(m_node);
}

QString RichTextHtmlDocument::Element::attribute(const QString& name) const {
    const GumboAttribute* attribute = findAttribute(m_node, name);
    // Missing and empty attributes both read as empty text; hasAttribute tells them apart.
    return attribute ? QString::fromUtf8(attribute->value) : QString();
}

bool RichTextHtmlDocument::Element::hasAttribute(const QString& name) const {
    return findAttribute(m_node, name) != nullptr;
}

QString RichTextHtmlDocument::Element::text() const {
    QString out;
    appendTextOf(m_node, out);
    return collapsed(out);
}

QString RichTextHtmlDocument::Element::innerHtml() const {
    if (m_node->type != GUMBO_NODE_ELEMENT) {
        return {};
    }
    const GumboElement& element = m_node->v.element;
    const char* begin = element.original_tag.data;
    const char* end = element.original_end_tag.data;
    // For a b element around "hi" the start tag is 3 bytes long, so the slice runs from "h" up to
    // the end tag and is 2 bytes long. An end tag that the source does not contain has no data,
    // which leads to the fallback below.
    if (begin && end && element.original_tag.length > 0 && end >= begin + element.original_tag.length) {
        const char* innerBegin = begin + element.original_tag.length;
        return QString::fromUtf8(innerBegin, qsizetype(end - innerBegin));
    }
    // Without both tags in the source: the children's text.
    QString out;
    for (unsigned i = 0; i < element.children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
        // Direct text children count here; text inside nested elements is left out.
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE ||
            child->type == GUMBO_NODE_CDATA) {
            out += QString::fromUtf8(child->v.text.text);
        }
    }
    return out;
}
