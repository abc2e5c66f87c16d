#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct GumboInternalNode;
struct GumboInternalOutput;

// A parsed HTML document with the few look-ups the rich-text rules use:
// selection by simple selectors ("tag", "[attr]", "tag[attr]", comma lists),
// attributes, visible text, tag names and the inner HTML of style elements.
class RichTextHtmlDocument {
public:
    class Element {
    public:
        QString tagName() const;  // lower case
        // The attribute's value; the empty text when it is missing.
        QString attribute(const QString& name) const;
        bool hasAttribute(const QString& name) const;
        // The visible text (no script or style content), trimmed, with runs of
        // white space collapsed to one blank.
        QString text() const;
        // The source text between the element's tags.
        QString innerHtml() const;

    private:
        friend class RichTextHtmlDocument;
        Element(const RichTextHtmlDocument* document, const GumboInternalNode* node)
            : m_document(document), m_node(node) {}
        const RichTextHtmlDocument* m_document;
        const GumboInternalNode* m_node;
    };

    // Nothing when the text cannot be parsed.
    static std::optional<RichTextHtmlDocument> parse(const QString& html);

    RichTextHtmlDocument(RichTextHtmlDocument&&) noexcept;
    RichTextHtmlDocument& operator=(RichTextHtmlDocument&&) noexcept;
    ~RichTextHtmlDocument();

    // The elements that match the selector, in document order; nothing for a
    // selector this class does not understand.
    std::optional<QList<Element>> select(const QString& selector) const;
    // The visible text of the whole document, trimmed and collapsed.
    QString text() const;

private:
    RichTextHtmlDocument() = default;
    QByteArray m_source;
    GumboInternalOutput* m_output = nullptr;
};
