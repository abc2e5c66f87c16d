// Address resolution, HTML extraction, favicon ranking, site recognition and
// the public-host guard: everything of link enrichment that needs no server.
#include "Utils/Enrichment/EnrichmentSettings.h"
#include "Utils/Html/HTMLUtils.h"
#include "Utils/Html/HtmlParseBound.h"
#include "Utils/Enrichment/LinkFaviconLocator.h"
#include "Utils/Enrichment/PageMetadataFetcher.h"
#include "Utils/Enrichment/PublicHostGuard.h"
#include "Utils/Enrichment/Request.h"
#include "Utils/Enrichment/Fetchers/TwitterPageFetcher.h"
#include "Utils/Enrichment/Fetchers/YouTubePageFetcher.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Dereferences the parse result unchecked, so it suits only markup that is known to yield a
// document. Tests that feed the parser damaging input call HtmlDocument::parse themselves and
// assert on the result first.
HtmlDocument parse(const char* html, const char* base = "https://example.com/") {
    return *HtmlDocument::parse(QByteArray(html), QString::fromLatin1(base));
}

// Pins how an image address found in a page is joined to the page's own address. Rows differ in
// the form of the address (scheme-relative, root-relative, bare, absolute) and in whether the base
// is present, absent or unusable.
TEST(ImageAddressResolution, Table) {
    struct Case {
        const char* address;
        // Absent and unusable bases are separate inputs: nullopt stands for no base at all, while
        // "not a url" is a base that is given but has no host to build on.
        std::optional<const char*> base;
        const char* expected;
    };
    const Case cases[] = {
        {"//cdn.example.com/a.png", "http://example.com/page", "http://cdn.example.com/a.png"},
        {"//cdn.example.com/a.png", std::nullopt, "https://cdn.example.com/a.png"},
        {"//cdn.example.com/a.png", "not a url", "https://cdn.example.com/a.png"},
        {"/img/a.png", "https://example.com:8443/deep/page?q=1", "https://example.com:8443/img/a.png"},
        {"/img/a.png", "https://u:p@example.com/deep/", "https://example.com/img/a.png"},
        {"a.png", "https://example.com/folder/", "https://example.com/folder/a.png"},
        {"a.png", "https://example.com/folder/page.html", "https://example.com/folder/page.html/a.png"},
        {"https://other.com/a.png", "https://example.com/", "https://other.com/a.png"},
        {"a.png", std::nullopt, "a.png"},
        {"a.png", "bad base", "a.png"},
        {"HTTPS://example.com/a.png", "https://base.com/x/", "https://base.com/x/HTTPS://example.com/a.png"},
        {"httpfile.png", "https://example.com/", "httpfile.png"},
    };
    for (const Case& c : cases) {
        std::optional<QString> base;
        // Converts only a base that exists, so that a nullopt row reaches the resolver as an empty
        // optional and not as an empty string.
        if (c.base) {
            base = QString::fromLatin1(*c.base);
        }
        EXPECT_EQ(Request::resolveAbsoluteURL(QString::fromLatin1(c.address), base), QString::fromLatin1(c.expected))
            << c.address;
    }
}

TEST(HtmlExtraction, TitleSourcesInOrder) {
    // Each row removes the better source to expose the next: the title element, then a meta named
    // title, then twitter:title. An empty title element or a meta without content is passed over.
    // White space is collapsed only in the title element, so a meta holding three spaces returns
    // three spaces. The og:title property is not consulted.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"<title>  Hello \n   World </title>", QStringLiteral("Hello World")},
        {"<title></title><meta name=title content='Named'>", QStringLiteral("Named")},
        {"<meta name=title><meta name=title content='Second'>", QStringLiteral("Second")},
        {"<meta name='twitter:title' content='Bird'>", QStringLiteral("Bird")},
        {"<meta name='Twitter:Title' content='Bird'>", std::nullopt},  // values match literally
        {"<meta property='og:title' content='Graph'>", std::nullopt},
        {"<meta name=title content='   '>", QStringLiteral("   ")},
        {"<p>no head at all</p>", std::nullopt},
    };
    for (const auto& [html, expected] : cases) {
        // Compares optionals, so a page without a title has to give nullopt; an empty string would
        // fail the row.
        EXPECT_EQ(HTMLUtils::getTitle(parse(html)), expected) << html;
    }
}

TEST(HtmlExtraction, PreviewImageSources) {
    // The first row puts twitter:image ahead of og:image in the markup, which shows that the kind
    // of tag decides and not its position. og:image counts only as a property, not as a name, and
    // an empty content falls through to the next source. The address comes back unresolved, as
    // "//cdn/t.png" shows, but with entities decoded, so "a&amp;b.png" becomes "a&b.png".
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"<meta name='twitter:image' content='t.png'><meta property='og:image' content='og.png'>",
         QStringLiteral("og.png")},
        {"<meta name='og:image' content='named.png'>", std::nullopt},
        {"<meta name='twitter:image' content='//cdn/t.png'>", QStringLiteral("//cdn/t.png")},
        {"<meta property='og:image' content=''><meta name='twitter:image' content='t.png'>", QStringLiteral("t.png")},
        {"<meta property='og:image' content='a&amp;b.png'>", QStringLiteral("a&b.png")},
    };
    for (const auto& [html, expected] : cases) {
        EXPECT_EQ(HTMLUtils::getMetaImage(parse(html)), expected) << html;
    }
}

TEST(HtmlExtraction, MetadataScopeSeesWhatTheWholeDocumentShows) {
    // Pages chosen to tempt a reduced parse into a different answer: metadata late in the body or
    // inside a div, a title outside the head, a meta tag that is only text in a script, upper-case
    // tags, and no metadata at all.
    const char* pages[] = {
        "<title>A</title><body><p>text</p><meta name=title content=late></body>",
        "<body><div><meta property='og:image' content='/x.png'></div><p>tail</p></body>",
        "<head><link rel=icon href=/a.png></head><body><title>svg-less title</title><p>x</p></body>",
        "<script>var s = '<meta name=title content=fake>';</script><p>body only</p>",
        "<TITLE>Upper</TITLE><META NAME='twitter:title' CONTENT='Caps'>",
        "<p>nothing here</p>",
    };
    // Both documents are parsed with an empty base, so the site root for relative icon addresses
    // is handed to the favicon locator separately.
    const QUrl root(QStringLiteral("https://example.com/"));
    for (const char* page : pages) {
        // The full parse serves as the reference. No expected values are written down: whatever
        // the extractors read from the whole document, they must read from the metadata scope too,
        // so a new page can be added to the list without working out its answers.
        const auto whole = *HtmlDocument::parse(QByteArray(page), QString());
        const auto scoped = *HtmlDocument::parse(QByteArray(page), QString(), HtmlDocument::Scope::Metadata);
        EXPECT_EQ(HTMLUtils::getTitle(scoped), HTMLUtils::getTitle(whole)) << page;
        EXPECT_EQ(HTMLUtils::getMetaImage(scoped), HTMLUtils::getMetaImage(whole)) << page;
        EXPECT_EQ(LinkFaviconLocator::faviconCandidates(scoped, root), LinkFaviconLocator::faviconCandidates(whole, root))
            << page;
    }
}

TEST(HtmlExtraction, DeeplyNestedDocumentsAreCutBeforeTheyStallTheParser) {
    // The title comes before the nesting, so it has to survive however early the divs are cut.
    QByteArray html = "<title>Deep</title>";
    // None of the divs is closed, so each opens inside the one before and the tree would become
    // 100000 levels deep without a bound.
    for (int i = 0; i < 100000; ++i) {
        html += "<div>";
    }
    EXPECT_EQ(HTMLUtils::getTitle(*HtmlDocument::parse(html, QString())), QStringLiteral("Deep"));
}

// Builds long runs of markup for the nesting tests. Reserving the full size first lets the loop
// append without regrowing the buffer; zero repeats give an empty array.
QByteArray repeatedHtml(const QByteArray& piece, int times) {
    QByteArray out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// An end tag that matches nothing is ignored, so every "<div></x>" leaves one div open: 2000
// repeats are 2000 levels, although starts minus ends is zero. The slash in "<div/>" does not
// close an HTML element, and text after a misnested </b> reopens the b inside the div. "<p>" or a
// font with a color leaves SVG, after which "<div/>" counts as HTML again. "<!-->" and "--!>" both
// end a comment, so the markup after them is live.
TEST(HtmlExtraction, HostileNestingIsCutWhereTheTreeWouldPassItsDepth) {
    // Markup that the tree builder nests ever deeper although a naive count of
    // start and end tags sees it as flat. Each is cut at the bound, whatever
    // comes after it.
    const std::pair<const char*, QByteArray> cases[] = {
        {"end tags of nothing", repeatedHtml("<div></x>", 2000)},
        {"misnested formatting", repeatedHtml("<b><div></b>x", 2000)},
        {"self-closing HTML", repeatedHtml("<div/>", 2000)},
        {"SVG left for HTML", "<svg>" + repeatedHtml("<g>", 100) + "<p>" + repeatedHtml("<div/>", 2000)},
        {"SVG left by a styled font", "<svg><font color=red>" + repeatedHtml("<div/>", 2000)},
        {"after an abrupt comment", "<!-->" + repeatedHtml("<div></x>", 2000)},
        {"after a comment closed by --!>", "<!-- a --!>" + repeatedHtml("<div></x>", 2000) + "<!-- b"},
    };
    for (const auto& [name, body] : cases) {
        // The title stands before the hostile part, where the cut must not reach it. The icon link
        // follows it, so the input does not simply end where the nesting does.
        const QByteArray html = "<title>Top</title>" + body + "<link rel=icon href=/late.png>";
        // Uses the metadata scope, so the depth bound is exercised on the reduced parse too and
        // not just on whole documents.
        const auto document = HtmlDocument::parse(html, QString(), HtmlDocument::Scope::Metadata);
        ASSERT_TRUE(document) << name;
        // In all these inputs each div opens inside the previous one, so the number of divs is a
        // measure of the depth: 2000 were written, and no more than kMaxDepth may be left.
        EXPECT_LE(document->select(QStringLiteral("div")).size(), HtmlParseBound::kMaxDepth) << name;
        EXPECT_EQ(HTMLUtils::getTitle(*document), QStringLiteral("Top")) << name;
    }
}

TEST(HtmlExtraction, MarkupThatMakesTheParserAbortIsCutBeforeIt) {
    // Each of these made gumbo 0.10 fail an assertion, which ends the process.
    const char* pages[] = {
        "<table><svg><select><foreignObject><select><tr>",
        "<table><math><td><mi><template></template></table>",
        "<table><math><select><mi><template></template><td>",
        "<noscript><table><math><td><mi><template></template></table></noscript",
        "<svg><frameset><div><svg><textarea><table><td><svg><select><title><table></textarea><table>",
    };
    for (const char* page : pages) {
        // A failed assertion in gumbo would take down the whole test program at this call, so a
        // regression shows up as a crash and not as a failed expectation. The title goes first
        // because what follows it may be dropped.
        const auto document = HtmlDocument::parse("<title>Top</title>" + QByteArray(page), QString());
        ASSERT_TRUE(document) << page;
        EXPECT_EQ(HTMLUtils::getTitle(*document), QStringLiteral("Top")) << page;
    }
}

TEST(HtmlExtraction, ATagWithTooManyAttributesEndsTheDocument) {
    QByteArray tag = "<div";
    // The names run from a0 to a9999 and are all different, since HTML keeps only the first of
    // several attributes with the same name and repeats would not add up.
    for (int i = 0; i < 10000; ++i) {
        tag += " a" + QByteArray::number(i);
    }
    // Three ids mark the places to check: an element before the oversized tag, the tag itself with
    // its id as the last attribute, and an element after it.
    const QByteArray html = "<title>Top</title><p id=before>" + tag + " id=hostile>x</div><p id=after>";
    const auto document = HtmlDocument::parse(html, QString());
    ASSERT_TRUE(document);
    EXPECT_EQ(HTMLUtils::getTitle(*document), QStringLiteral("Top"));
    // What was read before the oversized tag stays usable; the page is shortened, not refused.
    EXPECT_EQ(document->select(QStringLiteral("[id=before]")).size(), 1);
    EXPECT_TRUE(document->select(QStringLiteral("[id=hostile]")).isEmpty());
    // The tag is not merely skipped: reading ends there, so the harmless paragraph behind it is
    // missing as well.
    EXPECT_TRUE(document->select(QStringLiteral("[id=after]")).isEmpty());
}

TEST(HtmlExtraction, LargeButShallowPagesAreReadWhole) {
    // Long lists, unclosed paragraphs and table cells, a big inline drawing,
    // quoted ">" and markup in scripts and comments do not count as depth.
    QByteArray html = "<html><head><title>Real</title></head><body><ul>" + repeatedHtml("<li>item", 3000) + "</ul>"
                    + repeatedHtml("<p>para <b>bold</b> <a href='/x?a=1&b=2'>link</a>", 3000)
                    + "<table>" + repeatedHtml("<tr><td>cell<td>cell", 2000) + "</table>"
                    + "<svg viewBox='0 0 10 10'>" + repeatedHtml("<path d='M0 0'/><circle r=1 />", 2000) + "</svg>"
                    + repeatedHtml("<span title='a > b'>x</span><br>", 2000) + "<script>" + repeatedHtml("<div>", 2000)
                    + "</SCRIPT><!-- " + repeatedHtml("<div>", 2000) + " --><textarea>" + repeatedHtml("<div>", 2000)
                    + "</textarea>" + repeatedHtml("<div>", 400) + "<link rel=icon href=/late.png></body></html>";
    // The counts below must be exact, since a bound that reacts to the length of a page instead of
    // its depth would lose some elements. The closing 400 divs are never closed and really do
    // nest, so the depth bound has to leave room for them beneath html and body.
    const auto document = HtmlDocument::parse(html, QString(), HtmlDocument::Scope::Metadata);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->select(QStringLiteral("li")).size(), 3000);
    EXPECT_EQ(document->select(QStringLiteral("path")).size(), 2000);
    // 6000 more "<div>" stand in the script, the comment and the textarea, where they are plain
    // text. Only the 400 real ones may be counted.
    EXPECT_EQ(document->select(QStringLiteral("div")).size(), 400);
    // This link is the last element of the page, so finding it shows that nothing was cut before
    // the end.
    EXPECT_EQ(document->select(QStringLiteral("link[href=/late.png]")).size(), 1);
}

// Covers the ranking from its parts to the whole: the score of a sizes value, the test on rel,
// then the ordered candidates of a page.
TEST(FaviconRanking, SizesRelationsAndOrder) {
    // The score is the area of the largest size listed: 32 * 32 = 1024 wins over 16 * 16 = 256.
    // The letter x may be in either case.
    EXPECT_EQ(LinkFaviconLocator::sizeScore(QStringLiteral("16x16 32x32")), 1024);
    EXPECT_EQ(LinkFaviconLocator::sizeScore(QStringLiteral("32X32")), 1024);
    EXPECT_EQ(LinkFaviconLocator::sizeScore(QStringLiteral("180x180")), 32400);
    // Anything other than exactly two numbers around an x scores 0. That includes "any", so a
    // scalable icon ranks below every icon with a stated size.
    for (const char* zero : {"16x16x16", "x32", "16", "any", ""}) {
        EXPECT_EQ(LinkFaviconLocator::sizeScore(QString::fromLatin1(zero)), 0) << zero;
    }
    EXPECT_TRUE(LinkFaviconLocator::isFaviconRel(QStringLiteral("SHORTCUT ICON")));
    EXPECT_TRUE(LinkFaviconLocator::isFaviconRel(QStringLiteral("Apple-Touch-Icon")));
    // The relation is compared as a whole word; containing "icon" is not enough.
    EXPECT_FALSE(LinkFaviconLocator::isFaviconRel(QStringLiteral("icon-large")));
    EXPECT_FALSE(LinkFaviconLocator::isFaviconRel(QStringLiteral("preload")));

    // Only three of the links may become candidates. The stylesheet and the preload have the wrong
    // relation, one icon has an empty href, and the 512x512 icon sits in the body, where it is
    // ignored although it would have the highest score.
    const HtmlDocument document = parse(
        "<head><link rel=stylesheet href=s.css><link rel=icon sizes=16x16 href=/small.png>"
        "<link rel=icon href=''><link rel=apple-touch-icon sizes=180x180 href=touch.png>"
        "<link rel=icon sizes=any href=any.svg><link rel=preload href=/pre.png></head>"
        "<body><link rel=icon sizes=512x512 href=/body.png></body>");
    const QUrl root(QStringLiteral("https://example.com/"));
    const auto candidates = LinkFaviconLocator::faviconCandidates(document, root);
    // Stops the test here on a wrong count, because the lines below index the list.
    ASSERT_EQ(candidates.size(), 3);
    // Scores are 32400 for the touch icon, 256 for the small one and 0 for "any", hence this
    // order. Relative addresses are resolved against the site root.
    EXPECT_EQ(candidates[0].url, QUrl(QStringLiteral("https://example.com/touch.png")));
    // The number tells the place in the markup, not in the ranked list, where this icon is first.
    // It is only the second icon link with an address, so 3 shows that passed-over links count as
    // well.
    EXPECT_EQ(candidates[0].sourceOrder, 3);
    EXPECT_EQ(candidates[1].url, QUrl(QStringLiteral("https://example.com/small.png")));
    EXPECT_EQ(candidates[2].url, QUrl(QStringLiteral("https://example.com/any.svg")));
}

TEST(FaviconRanking, SiteRoot) {
    // Scheme, host and port are kept; user info, path, query and fragment go.
    EXPECT_EQ(LinkFaviconLocator::siteURL(QUrl(QStringLiteral("https://u:p@example.com:8443/a/b?q=1#f"))),
              QUrl(QStringLiteral("https://example.com:8443/")));
    // A file address has no site to ask for an icon, so the result is empty.
    EXPECT_FALSE(LinkFaviconLocator::siteURL(QUrl(QStringLiteral("file:///tmp/x.html"))));
}

TEST(VideoSiteLinks, HostsAndIds) {
    // The domains are settings shared by the whole process, so the test sets them itself before
    // any check that depends on them. They stay in place after it ends.
    EnrichmentSettings::setVideoSiteDomains(QStringLiteral("youtube.com"), QStringLiteral("youtu.be"),
                                            QStringLiteral("i.ytimg.com"));
    const std::pair<const char*, bool> hosts[] = {
        {"https://youtube.com/watch?v=a", true},   {"https://www.youtube.com/watch?v=a", true},
        {"https://youtu.be/a", true},              {"https://www.youtu.be/a", true},
        {"https://m.youtube.com/watch?v=a", false}, {"https://music.youtube.com/watch?v=a", false},
        {"https://notyoutube.com/watch?v=a", false}, {"not a url", false},
    };
    for (const auto& [url, expected] : hosts) {
        EXPECT_EQ(YouTubePageFetcher::isYouTubeURL(QString::fromLatin1(url)), expected) << url;
    }
    // A v parameter takes precedence over the path: /embed/xyz?v=qv gives qv. Without one, the
    // segment after shorts, v or embed is used. An empty first v ends the search, even if a second
    // one has a value. The short domain gives an id only in its bare form.
    const std::pair<const char*, std::optional<QString>> ids[] = {
        {"https://youtu.be/abc123", QStringLiteral("abc123")},
        {"https://www.youtube.com/embed/xyz?v=qv", QStringLiteral("qv")},
        {"https://www.youtube.com/shorts/s1", QStringLiteral("s1")},
        {"https://www.youtube.com/v/v1", QStringLiteral("v1")},
        {"https://www.youtube.com/embed/e1", QStringLiteral("e1")},
        {"https://www.youtube.com/watch?v=", std::nullopt},
        {"https://www.youtu.be/abc", std::nullopt},
        {"https://www.youtube.com/watch?v=&v=second", std::nullopt},
    };
    for (const auto& [url, expected] : ids) {
        EXPECT_EQ(YouTubePageFetcher::extractVideoId(QString::fromLatin1(url)), expected) << url;
    }
    // The short link is rewritten to its watch address before it is placed in the query, so
    // different forms of one video lead to the same request.
    const auto oembed = YouTubePageFetcher::makeOEmbedURL(QStringLiteral("https://youtu.be/abc123"));
    ASSERT_TRUE(oembed);
    EXPECT_EQ(oembed->host(), QStringLiteral("www.youtube.com"));
    EXPECT_EQ(oembed->path(), QStringLiteral("/oembed"));
    // The watch address is itself a query value and holds reserved characters, so it has to be
    // fully decoded before it can be compared as plain text.
    EXPECT_EQ(QUrlQuery(*oembed).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded),
              QStringLiteral("https://www.youtube.com/watch?v=abc123"));
    EXPECT_EQ(QUrlQuery(*oembed).queryItemValue(QStringLiteral("format")), QStringLiteral("json"));
}

TEST(SocialNetworkLinks, HostsAndRewrite) {
    // The first argument is the host that links are rewritten to, the second the short host they
    // are rewritten from.
    EnrichmentSettings::setSocialHosts(QStringLiteral("twitter.com"), QStringLiteral("x.com"));
    // Unlike the video site, every subdomain tried here is accepted, and case is ignored. The
    // match needs a dot before the domain: notx.com ends in "x.com" but is another site.
    const std::pair<const char*, bool> hosts[] = {
        {"https://x.com/a/status/1", true},       {"https://www.x.com/a", true},
        {"https://mobile.x.com/a", true},         {"https://TWITTER.com/a", true},
        {"https://api.twitter.com/a", true},      {"https://notx.com/a", false},
        {"https://faketwitter.com/a", false},
    };
    for (const auto& [url, expected] : hosts) {
        EXPECT_EQ(TwitterPageFetcher::isTwitterURL(QString::fromLatin1(url)), expected) << url;
    }
    EXPECT_EQ(TwitterPageFetcher::rewriteShortHostIfNeeded(QStringLiteral("https://X.com/a/status/1?s=20")),
              QUrl(QStringLiteral("https://twitter.com/a/status/1?s=20")));
    EXPECT_EQ(TwitterPageFetcher::rewriteShortHostIfNeeded(QStringLiteral("https://www.x.com/a")),
              QUrl(QStringLiteral("https://twitter.com/a")));
    EXPECT_EQ(TwitterPageFetcher::rewriteShortHostIfNeeded(QStringLiteral("https://mobile.x.com/a")),
              QUrl(QStringLiteral("https://mobile.x.com/a")));
    EXPECT_FALSE(TwitterPageFetcher::rewriteShortHostIfNeeded(QStringLiteral("no url at all")));
    // A lone byte E9 is not valid UTF-8, where é takes the two bytes C3 A9. Such data must still
    // be decoded, with the byte read as the single character é, instead of being lost.
    EXPECT_EQ(TwitterPageFetcher::decodeHTMLData(QByteArray("caf\xe9")), QString::fromUtf8("café"));
}

TEST(CdnSuffix, RemovedOnlyOnTheCdnDomain) {
    // Everything from the "@" on is a resizing instruction that the CDN understands; without it
    // the address names the original picture.
    EXPECT_EQ(PageMetadataFetcher::strippingCdnThumbnailSuffix(QStringLiteral("https://i0.hdslb.com/a.jpg@100w_100h_1c.png")),
              QStringLiteral("https://i0.hdslb.com/a.jpg"));
    // On any other host "@" may be a real part of the file name, so the same text has to stay.
    EXPECT_EQ(PageMetadataFetcher::strippingCdnThumbnailSuffix(QStringLiteral("https://other.com/a.jpg@100w_100h_1c.png")),
              QStringLiteral("https://other.com/a.jpg@100w_100h_1c.png"));
}

TEST(PublicHostGuard, RefusesPrivateTargetsUnlessAllowed) {
    // The permission is shared by the whole process, so it is set here and not assumed from the
    // tests that ran before.
    EnrichmentSettings::setAllowsPrivateHosts(false);
    const std::pair<const char*, PublicHostGuard::Verdict> cases[] = {
        {"http://127.0.0.1/", PublicHostGuard::Verdict::PrivateHost},
        {"http://127.8.9.1:8080/", PublicHostGuard::Verdict::PrivateHost},
        {"http://[::1]/", PublicHostGuard::Verdict::PrivateHost},
        {"http://[::ffff:10.0.0.1]/", PublicHostGuard::Verdict::PrivateHost},
        {"http://10.1.2.3/", PublicHostGuard::Verdict::PrivateHost},
        {"http://172.16.0.1/", PublicHostGuard::Verdict::PrivateHost},
        {"http://192.168.1.1/", PublicHostGuard::Verdict::PrivateHost},
        {"http://169.254.169.254/latest/meta-data", PublicHostGuard::Verdict::PrivateHost},
        {"http://[fe80::1]/", PublicHostGuard::Verdict::PrivateHost},
        {"http://[fd00::1]/", PublicHostGuard::Verdict::PrivateHost},
        {"http://0.0.0.0/", PublicHostGuard::Verdict::PrivateHost},
        {"http://localhost/", PublicHostGuard::Verdict::PrivateHost},
        {"http://intranet/", PublicHostGuard::Verdict::PrivateHost},
        {"http://printer.local/", PublicHostGuard::Verdict::PrivateHost},
        {"http://app.localhost/", PublicHostGuard::Verdict::PrivateHost},
        {"ftp://93.184.216.34/", PublicHostGuard::Verdict::BadScheme},
        {"file:///etc/passwd", PublicHostGuard::Verdict::BadScheme},
        {"https://93.184.216.34/", PublicHostGuard::Verdict::Allowed},
        {"https://[2606:4700::1111]/", PublicHostGuard::Verdict::Allowed},
    };
    for (const auto& [url, verdict] : cases) {
        EXPECT_EQ(PublicHostGuard::check(QUrl(QString::fromLatin1(url))), verdict) << url;
    }
    // The permission lifts the check of the host only. A scheme that is not for the web remains
    // refused, otherwise a link could read local files.
    EnrichmentSettings::setAllowsPrivateHosts(true);
    EXPECT_EQ(PublicHostGuard::check(QUrl(QStringLiteral("http://127.0.0.1/"))), PublicHostGuard::Verdict::Allowed);
    EXPECT_EQ(PublicHostGuard::check(QUrl(QStringLiteral("file:///etc/passwd"))), PublicHostGuard::Verdict::BadScheme);
    // Restores the strict setting for later tests. The expectations above do not end the test when
    // they fail, so this line is still reached.
    EnrichmentSettings::setAllowsPrivateHosts(false);
}

}  // namespace
