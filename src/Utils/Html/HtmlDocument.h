#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

struct GumboInternalNode;
struct GumboInternalOutput;

// One element of a parsed document; valid while its document lives.
class HtmlElement {
public:
    QString tagName() const;
    // The attribute's value, the empty text when the element has none.
    QString attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;
    // Descendants matching a selector (see HtmlDocument::select), in document order.
    QList<HtmlElement> select(const QString& selector) const;

private:
    friend class HtmlDocument;
    HtmlElement(std::shared_ptr<GumboInternalOutput> owner, const GumboInternalNode* node)
        : owner_(std::move(owner)), node_(node) {}
    std::shared_ptr<GumboInternalOutput> owner_;
    const GumboInternalNode* node_;
};

// A parsed HTML document (gumbo) with the small set of selections link
// enrichment needs. Selectors: "tag", "tag[attr=value]" and "[attr=value]",
// values compared literally and case-sensitively, with or without quotes.
class HtmlDocument {
public:
    // Whole: every element. Metadata: only what the title, meta and link
    // selections can see; the text after the last such tag is not parsed.
    enum class Scope { Whole, Metadata };

    // Parses UTF-8 bytes. The base address is kept for the caller.
    static std::optional<HtmlDocument> parse(const QByteArray& utf8, const QString& baseUrl,
                                             Scope scope = Scope::Whole);
    static std::optional<HtmlDocument> parse(const QString& text, const QString& baseUrl,
                                             Scope scope = Scope::Whole) {
        return parse(text.toUtf8(), baseUrl, scope);
    }

    QString baseUrl() const { return baseUrl_; }
    // Text of the first title element, white space runs collapsed, trimmed.
    QString title() const;
    std::optional<HtmlElement> head() const;
    QList<HtmlElement> select(const QString& selector) const;
    // The value on the first selected element that has the attribute; empty when none has it.
    static QString attribute(const QList<HtmlElement>& selection, const QString& name);

private:
    HtmlDocument() = default;
    std::shared_ptr<GumboInternalOutput> output_;
    std::shared_ptr<QByteArray> source_;
    QString baseUrl_;
};
