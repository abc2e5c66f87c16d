// Page and image fetching, the page-metadata route, favicons and the two
// site routes against loopback servers (plain and TLS).
#include "support/LoopbackHttpServer.h"
#include "TestMedia.h"

#include "Services/Enrichment/DefaultLinkMediaEnrichment.h"
#include "Utils/Enrichment/EnrichmentSettings.h"
#include "Utils/Html/HTMLUtils.h"
#include "Utils/Images/IcoImageUtils.h"
#include "Utils/Enrichment/LinkFaviconLocator.h"
#include "Utils/Enrichment/PageMetadataFetcher.h"
#include "Utils/Enrichment/Request.h"
#include "Utils/Enrichment/Fetchers/TwitterPageFetcher.h"
#include "Utils/Enrichment/Fetchers/YouTubePageFetcher.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace enrichtest;

namespace {

// Runs the link fetchers end to end against servers inside the test process. A test registers
// routes, maps .test host names to its server where the host matters, calls a fetcher, and then
// checks both the returned value and the server's request log, which shows what was asked for and
// how often. Image bodies are generated here, so results can be compared byte for byte or by pixel
// size. The host rules live in process-wide EnrichmentSettings, so the fixture sets them before
// each test, and host overrides must be in place before the fetch that needs them.
QByteArray linkPng(int size) { return enrichtest::TestMedia::png(size); }

// An icon file holding one image per size (each written by Qt's ico plugin).
QByteArray ico(const QList<int>& sizes) {
    // Qt writes one image per file, so each size is first written as a file of its own; the
    // directory entries and image data are then taken out and joined under one common header.
    QList<QByteArray> singles;
    for (int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(QColor(size, 0, 0));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "ico");
        EXPECT_TRUE(writer.write(image));
        singles.append(bytes);
    }
    // The explicit length is needed because the literal holds zero bytes, at which a plain C
    // string would end. The image count follows as two bytes, low byte first, so one char and a
    // zero are enough for the short lists used here.
    QByteArray header("\0\0\1\0", 4);
    header.append(char(sizes.size()));
    header.append('\0');
    QByteArray entries;
    QByteArray data;
    // Image data starts after the 6-byte header and one 16-byte entry per image: for two images at
    // 6 + 32 = 38.
    quint32 offset = 6 + 16 * sizes.size();
    for (const QByteArray& single : singles) {
        // A single-image file is header (bytes 0 to 5), entry (6 to 21) and payload (from 22),
        // which gives the positions used here.
        QByteArray entry = single.mid(6, 16);
        const QByteArray payload = single.mid(22);
        // The last four bytes of an entry hold the payload's position, low byte first. Copied
        // unchanged they would still say 22, the position in the single file; with two images the
        // first becomes 38, written as 26 00 00 00 in hex.
        for (int i = 0; i < 4; ++i) {
            entry[12 + i] = char((offset >> (8 * i)) & 0xFF);
        }
        entries += entry;
        data += payload;
        offset += payload.size();
    }
    return header + entries + data;
}

// Every test starts with no host overrides and with private hosts allowed, since the loopback
// servers would otherwise be refused. TearDown forbids private hosts again, so that permission
// does not leak into other tests of the process.
class LinkFetch : public ::testing::Test {
protected:
    void SetUp() override {
        EnrichmentSettings::clearHostOverrides();
        EnrichmentSettings::setAllowsPrivateHosts(true);
        // The video and social routes are chosen by host name, so these names decide which of the
        // addresses below leave the general page route.
        EnrichmentSettings::setVideoSiteDomains(QStringLiteral("video.test"), QStringLiteral("short.video.test"),
                                                QStringLiteral("img.video.test"));
        EnrichmentSettings::setSocialHosts(QStringLiteral("social.test"), QStringLiteral("sho.test"));
    }
    void TearDown() override {
        EnrichmentSettings::clearHostOverrides();
        EnrichmentSettings::setAllowsPrivateHosts(false);
    }
};

TEST_F(LinkFetch, PagesParseWithTheirFinalAddressAsBase) {
    LoopbackHttpServer server;
    server.route("/start", HttpResponse::redirect("/final"));
    server.route("/final", HttpResponse::html("<title>Final page</title>"));
    const auto document = Request::fetchHTML(server.origin() + QStringLiteral("/start"));
    ASSERT_TRUE(document);
    // The base must be the address after the redirect, or relative links in the page would resolve
    // against the wrong one.
    EXPECT_EQ(document->baseUrl(), server.origin() + QStringLiteral("/final"));
    EXPECT_EQ(HTMLUtils::getTitle(*document), QStringLiteral("Final page"));
}

TEST_F(LinkFetch, WorksFromPlainJobThreads) {
    LoopbackHttpServer server;
    server.route("/page", HttpResponse::html("<title>From a job</title>"));
    // Each thread writes only its own slot, and the slots are read after all joins, so no lock is
    // needed. The array and the server outlive the threads that hold references to them.
    std::optional<WebpageMetadata> results[3];
    std::vector<std::thread> jobs;
    for (auto& result : results) {
        jobs.emplace_back([&result, &server] {
            result = PageMetadataFetcher::getWebpageMetaViaURLSession(server.origin() + QStringLiteral("/page"));
        });
    }
    for (std::thread& job : jobs) {
        job.join();
    }
    for (const auto& result : results) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->title, QStringLiteral("From a job"));
    }
}

TEST_F(LinkFetch, ErrorPagesAndUndecodableBodiesAreNoDocuments) {
    LoopbackHttpServer server;
    server.route("/missing", HttpResponse::html("<title>404 Not Found</title>", 404));
    server.route("/broken", HttpResponse::html("<title>Oops</title>", 500));
    // A lone E9 byte is é in Latin-1 but not valid UTF-8. The declared charset does not rescue the
    // page: it gives no document.
    server.route("/latin1", HttpResponse::bytes("<title>caf\xe9</title>", "text/html; charset=iso-8859-1"));
    for (const char* path : {"/missing", "/broken", "/latin1"}) {
        EXPECT_FALSE(Request::fetchHTML(server.origin() + QLatin1String(path))) << path;
    }
    EXPECT_FALSE(Request::fetchHTML(QStringLiteral("not a url")));
    // Three paths, three requests: a failed page is not retried, and the text that is no address
    // never reaches the server.
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(LinkFetch, PageBodyIsCappedAtTwoMebibytes) {
    LoopbackHttpServer server;
    const QByteArray prefix = "<title>Big</title><p>";
    // The filler is shortened by the prefix, so the whole body is exactly the limit, which is
    // still accepted; one byte more is refused.
    server.route("/exact", HttpResponse::html(prefix + QByteArray(Request::kMaxPageBytes - prefix.size(), 'x')));
    server.route("/over", HttpResponse::html(prefix + QByteArray(Request::kMaxPageBytes - prefix.size() + 1, 'x')));
    EXPECT_TRUE(Request::fetchHTML(server.origin() + QStringLiteral("/exact")));
    EXPECT_FALSE(Request::fetchHTML(server.origin() + QStringLiteral("/over")));
}

TEST_F(LinkFetch, EndlessBodiesAreAbortedEarly) {
    LoopbackHttpServer server;
    HttpResponse huge;
    huge.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html"));
    // The same 500 MiB body is offered with and without a declared length. Without one, the size
    // can only be noticed by counting while the body arrives.
    huge.streamBytes = 500LL * 1024 * 1024;
    server.route("/declared", huge);
    huge.declareLength = false;
    server.route("/undeclared", huge);
    huge.headers = {std::pair<QByteArray, QByteArray>("Content-Type", "image/png")};
    server.route("/image", huge);
    EXPECT_FALSE(Request::fetchHTML(server.origin() + QStringLiteral("/declared")));
    EXPECT_FALSE(Request::fetchHTML(server.origin() + QStringLiteral("/undeclared")));
    // The image address is root-relative on a plain base, which keeps it on http. An absolute http
    // address would be upgraded to https, which this plain server does not speak.
    EXPECT_FALSE(Request::fetchImage(QStringLiteral("/image"), server.origin() + QStringLiteral("/page")));
    // That is 192 MiB for three fetches, or 64 MiB each: well above the caps, because the server
    // also counts bytes that were sent into socket buffers but never read.
    EXPECT_LT(server.bytesStreamed(), 3 * 64LL * 1024 * 1024);  // far from the 1.5 GB offered
}

TEST_F(LinkFetch, ImageBodiesAreCappedAtSixteenMebibytes) {
    // A TLS server, because absolute image addresses are fetched over https.
    LoopbackHttpServer server(true);
    const QByteArray exact(Request::kMaxImageBytes, 'i');
    server.route("/exact.png", HttpResponse::bytes(exact, "image/png"));
    server.route("/over.png", HttpResponse::bytes(exact + 'i', "image/png"));
    // One byte over the limit but without a length header, so the refusal has to come from
    // counting the received bytes.
    HttpResponse undeclared = HttpResponse::bytes(exact + 'i', "image/png");
    undeclared.declareLength = false;
    server.route("/undeclared.png", undeclared);
    HttpResponse endless;
    endless.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "image/png"));
    endless.streamBytes = 500LL * 1024 * 1024;
    endless.declareLength = false;
    server.route("/endless.png", endless);

    const auto whole = Request::fetchImage(server.origin() + QStringLiteral("/exact.png"), std::nullopt);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), Request::kMaxImageBytes);
    for (const char* path : {"/over.png", "/undeclared.png", "/endless.png"}) {
        EXPECT_FALSE(Request::fetchImage(server.origin() + QLatin1String(path), std::nullopt)) << path;
    }
    // The endless body was dropped at the cap: beyond it, only what the
    // loopback socket buffers took (the receiving side may grow to 32 MiB).
    EXPECT_LT(server.bytesStreamed(), Request::kMaxImageBytes + 48LL * 1024 * 1024);
}

TEST_F(LinkFetch, ImagesNeedASuccessStatus) {
    LoopbackHttpServer server(true);
    // The body is a valid image, so only the 404 status can be the reason for refusing it.
    server.route("/missing.png", HttpResponse::bytes(linkPng(8), "image/png", 404));
    server.route("/page.png", HttpResponse::html("<html>not an image</html>"));
    server.route("/empty.png", HttpResponse::bytes(QByteArray(), "image/png"));
    EXPECT_FALSE(Request::fetchImage(server.origin() + QStringLiteral("/missing.png"), std::nullopt));
    // Neither the content type nor the bytes are checked to be an image: a success status is
    // enough, and callers get whatever the server sent.
    EXPECT_EQ(Request::fetchImage(server.origin() + QStringLiteral("/page.png"), std::nullopt),
              QByteArray("<html>not an image</html>"));
    // An empty body is a present but empty value, distinct from the nullopt of a failed fetch.
    EXPECT_EQ(Request::fetchImage(server.origin() + QStringLiteral("/empty.png"), std::nullopt), QByteArray());
    // Without a base there is nothing to resolve a relative address against.
    EXPECT_FALSE(Request::fetchImage(QStringLiteral("relative.png"), std::nullopt));
}

TEST_F(LinkFetch, IcoSizeLadder) {
    EXPECT_FALSE(IcoImageUtils::isICOFormat(QByteArray("\0\0\1", 3)));
    EXPECT_TRUE(IcoImageUtils::isICOFormat(QByteArray("\0\0\1\0", 4)));
    // Four bytes are enough to be recognised as an icon file, but with no image inside the
    // conversion gives nothing.
    EXPECT_FALSE(IcoImageUtils::convertICOToPNG(QByteArray("\0\0\1\0", 4)));
    EXPECT_FALSE(IcoImageUtils::isICOFormat(linkPng(4)));

    // Each pair is the sizes in the file and the size expected out. The second case lists 32
    // before 16 and still gives 16, so the choice does not follow the order in the file.
    const std::pair<QList<int>, int> cases[] = {{{16, 32}, 16}, {{32, 16}, 16}, {{48}, 48}, {{64, 256}, 64}};
    for (const auto& [sizes, expected] : cases) {
        const auto converted = IcoImageUtils::convertICOToPNG(ico(sizes));
        ASSERT_TRUE(converted);
        EXPECT_TRUE(converted->startsWith("\x89PNG"));
        EXPECT_EQ(QImage::fromData(*converted).size(), QSize(expected, expected));
    }

    LoopbackHttpServer server(true);
    server.route("/favicon.ico", HttpResponse::bytes(ico({16, 32}), "image/x-icon"));
    // The length is 4 signature bytes plus 7 for the word. It is recognised as an icon but cannot
    // be converted, and fetchImage then hands back the original bytes instead of failing.
    server.route("/bad.ico", HttpResponse::bytes(QByteArray("\0\0\1\0garbage", 11), "image/x-icon"));
    const auto fetched = Request::fetchImage(server.origin() + QStringLiteral("/favicon.ico"), std::nullopt);
    ASSERT_TRUE(fetched);
    EXPECT_TRUE(fetched->startsWith("\x89PNG"));
    EXPECT_EQ(Request::fetchImage(server.origin() + QStringLiteral("/bad.ico"), std::nullopt),
              QByteArray("\0\0\1\0garbage", 11));
}

TEST_F(LinkFetch, PlainImageAddressesAreUpgradedToHttps) {
    LoopbackHttpServer tls(true);
    serveHostsFrom(tls, {QStringLiteral("img.site.test")});
    tls.route("/a.png", HttpResponse::bytes(linkPng(4), "image/png"));
    // Only a TLS server answers for this host, so getting the bytes proves that the http address
    // was changed to https before the request.
    const auto bytes = Request::fetchImage(QStringLiteral("http://img.site.test/a.png"), std::nullopt);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, linkPng(4));
    EXPECT_EQ(tls.requestsFor("/a.png").size(), 1);

    // A root-relative address on a plain base stays plain: the TLS server cannot answer it.
    EXPECT_FALSE(Request::fetchImage(QStringLiteral("/a.png"), QStringLiteral("http://img.site.test/page")));
    EXPECT_EQ(tls.requestsFor("/a.png").size(), 1);
}

TEST_F(LinkFetch, PrivateHostsAreRefusedWhenNotAllowed) {
    LoopbackHttpServer server;
    server.route("/page", HttpResponse::html("<title>Secret</title>"));
    server.route("/hop", HttpResponse::redirect(server.origin().toUtf8() + "/page"));
    server.route("/to-file", HttpResponse::redirect("file:///etc/passwd"));
    // Overrides the fixture's permission. The routes above do exist, so the refusals below come
    // from the host rule and not from a missing page.
    EnrichmentSettings::setAllowsPrivateHosts(false);
    EXPECT_FALSE(Request::fetchHTML(server.origin() + QStringLiteral("/page")));
    EXPECT_FALSE(Request::fetchHTML(QStringLiteral("http://localhost:%1/page").arg(server.port())));
    EXPECT_FALSE(PageMetadataFetcher::getWebpageMetaViaURLSession(server.origin() + QStringLiteral("/page")));
    // The refusal comes before any request is sent, for the numeric address as well as for
    // localhost.
    EXPECT_TRUE(server.requests().isEmpty());

    // A named public host that redirects to a private address is stopped at the hop.
    EnrichmentSettings::setHostOverride(QStringLiteral("public.site.test"), QStringLiteral("127.0.0.1"),
                                        server.port());
    EXPECT_FALSE(Request::fetchHTML(QStringLiteral("http://public.site.test/hop")));
    // The first hop is let through, because an overridden name counts as public although it leads
    // to loopback; the redirect names the server's own address and is checked anew.
    EXPECT_EQ(server.requestsFor("/hop").size(), 1);
    EXPECT_TRUE(server.requestsFor("/page").isEmpty());
    // With private hosts allowed again, the refusal of the file: redirect cannot be due to the
    // host rule.
    EnrichmentSettings::setAllowsPrivateHosts(true);
    EXPECT_FALSE(Request::fetchHTML(server.origin() + QStringLiteral("/to-file")));
}

TEST_F(LinkFetch, PageMetadataWithPreviewImageAndRankedFavicon) {
    LoopbackHttpServer tls(true);
    serveHostsFrom(tls, {QStringLiteral("www.site.test")});
    tls.route("/articles/one", HttpResponse::html(
                                   "<html><head><title> The  Article </title>"
                                   "<meta property='og:image' content='/images/hero.png'></head></html>"));
    tls.route("/images/hero.png", HttpResponse::bytes(linkPng(600), "image/png"));
    // The article itself names no icon, so the site's root page is searched. The 180-pixel touch
    // icon is preferred to the 16-pixel one, and its relative href resolves against the root to
    // /touch.png.
    tls.route("/", HttpResponse::html("<head><link rel=icon sizes=16x16 href=/small.png>"
                                      "<link rel=apple-touch-icon sizes=180x180 href=touch.png>"
                                      "<link rel=icon sizes=any href=/any.svg></head>"));
    tls.route("/touch.png", HttpResponse::bytes(linkPng(180), "image/png"));

    const auto metadata = DefaultLinkMediaEnrichment().webpageMetaViaURLSession(
        QStringLiteral("https://www.site.test/articles/one"));
    ASSERT_TRUE(metadata);
    // Outer blanks are dropped and the inner double blank becomes one.
    EXPECT_EQ(metadata->title, QStringLiteral("The Article"));
    EXPECT_EQ(metadata->image, linkPng(600));
    EXPECT_EQ(metadata->favicon, linkPng(180));
    EXPECT_FALSE(metadata->imageUrl);
    EXPECT_TRUE(metadata->hasMetadataSufficientToSkipWebView());
    // The lower-ranked icon is not even downloaded.
    EXPECT_TRUE(tls.requestsFor("/small.png").isEmpty());
}

TEST_F(LinkFetch, FaviconFallsBackToTheSiteIcoFile) {
    LoopbackHttpServer tls(true);
    serveHostsFrom(tls, {QStringLiteral("www.site.test")});
    // Nothing is routed at /gone.png, so the best-ranked icon fails. The next step is /favicon.ico
    // and not the second link, as the request counts below show.
    tls.route("/", HttpResponse::html("<head><title>Home</title><link rel=icon sizes=64x64 href=/gone.png>"
                                      "<link rel=icon sizes=16x16 href=/second.png></head>"));
    tls.route("/favicon.ico", HttpResponse::bytes(ico({16}), "image/x-icon"));

    // The root page itself: its own document is searched, no second fetch.
    const auto metadata = PageMetadataFetcher::getWebpageMetaViaURLSession(QStringLiteral("https://www.site.test/"));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->title, QStringLiteral("Home"));
    ASSERT_TRUE(metadata->favicon);
    // The icon is a 16-pixel ICO file, which has to come back as decodable image data.
    EXPECT_EQ(QImage::fromData(*metadata->favicon).size(), QSize(16, 16));
    EXPECT_EQ(tls.requestsFor("/").size(), 1);
    EXPECT_EQ(tls.requestsFor("/gone.png").size(), 1);
    EXPECT_TRUE(tls.requestsFor("/second.png").isEmpty());
}

TEST_F(LinkFetch, NothingPresentableGivesNothing) {
    LoopbackHttpServer tls(true);
    serveHostsFrom(tls, {QStringLiteral("www.site.test")});
    // A title of blanks alone does not count as something to show, so without an icon the whole
    // result is empty.
    tls.route("/blank", HttpResponse::html("<head><meta name=title content='   '></head>"));
    EXPECT_FALSE(PageMetadataFetcher::getWebpageMetaViaURLSession(QStringLiteral("https://www.site.test/blank")));
    EXPECT_FALSE(PageMetadataFetcher::getWebpageMetaViaURLSession(QStringLiteral("https://www.site.test/absent")));

    // Adding an icon to the same site is enough to turn the empty result into metadata. The blank
    // title is then passed on untrimmed, and the result still does not count as sufficient to skip
    // the web view.
    tls.route("/favicon.ico", HttpResponse::bytes(linkPng(16), "image/png"));
    const auto withIcon = PageMetadataFetcher::getWebpageMetaViaURLSession(QStringLiteral("https://www.site.test/blank"));
    ASSERT_TRUE(withIcon);
    EXPECT_EQ(withIcon->title, QStringLiteral("   "));
    EXPECT_FALSE(withIcon->hasMetadataSufficientToSkipWebView());
}

TEST_F(LinkFetch, VideoSiteUsesOEmbed) {
    LoopbackHttpServer tls(true);
    serveHostsFrom(tls, {QStringLiteral("www.video.test"), QStringLiteral("img.video.test"),
                         QStringLiteral("short.video.test")});
    tls.route("/watch", HttpResponse::html("<title>Watch page title</title>"));
    tls.route("/abc123", HttpResponse::redirect("https://www.video.test/watch?v=abc123", 301));
    // Answers with real data only if the url parameter, once decoded, is the full watch address. A
    // request that passed on the short address would get an empty object, and the title check
    // below would fail.
    tls.route("/oembed", [&](const HttpRequestRecord& request) {
        const QUrlQuery query(QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1)));
        // Full decoding is needed because the parameter is itself an address, whose reserved
        // characters may arrive percent-encoded.
        const QString watched = query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
        const QByteArray json = watched == QLatin1String("https://www.video.test/watch?v=abc123")
                                    ? "{\"title\":\"A video\",\"thumbnail_url\":\"https://img.video.test/vi/abc123/hq.jpg\","
                                      "\"provider_url\":\"https://www.video.test/\"}"
                                    : "{}";
        return HttpResponse::bytes(json, "application/json");
    });
    tls.route("/vi/abc123/hq.jpg", HttpResponse::bytes(linkPng(48), "image/jpeg"));
    tls.route("/favicon.ico", HttpResponse::bytes(linkPng(16), "image/x-icon"));

    const auto metadata = PageMetadataFetcher::getWebpageMetaViaURLSession(QStringLiteral("https://short.video.test/abc123"));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->title, QStringLiteral("A video"));
    EXPECT_EQ(metadata->image, linkPng(48));  // the largest cover is missing, so the thumbnail
    EXPECT_EQ(metadata->favicon, linkPng(16));
    // No route exists for this cover yet, so the single request shows that it was tried before the
    // fallback to the thumbnail.
    ASSERT_EQ(tls.requestsFor("/vi/abc123/maxresdefault.jpg").size(), 1);
    const auto oembed = tls.requestsFor("/oembed");
    ASSERT_EQ(oembed.size(), 1);
    // The oEmbed request has to carry a browser's user agent.
    EXPECT_TRUE(oembed[0].headers.value("user-agent").contains("Chrome/126"));

    // The largest cover wins when it exists, and the thumbnail is then never asked for.
    tls.route("/vi/abc123/maxresdefault.jpg", HttpResponse::bytes(linkPng(96), "image/jpeg"));
    const auto larger = YouTubePageFetcher::getYoutubeVideoMetadata(QStringLiteral("https://www.video.test/watch?v=abc123"));
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->image, linkPng(96));
    // The request log runs through the whole test, so the 1 is the request from the first part; a
    // second one would mean the thumbnail was fetched again.
    EXPECT_EQ(tls.requestsFor("/vi/abc123/hq.jpg").size(), 1);

    // No id on a video-site link: nothing, whatever the page says.
    EXPECT_FALSE(PageMetadataFetcher::getWebpageMetaViaURLSession(QStringLiteral("https://www.video.test/watch?v=")));
}

TEST_F(LinkFetch, SocialNetworkPagesComeFromTheCrawlerRequest) {
    LoopbackHttpServer tls(true);
    serveHostsFrom(tls, {QStringLiteral("sho.test"), QStringLiteral("social.test")});
    // The same path gives the card data to the crawler's user agent and a login page to others, so
    // the title tells which request the metadata came from.
    tls.route("/someone/status/1", [](const HttpRequestRecord& request) {
        if (request.headers.value("user-agent").contains("Twitterbot")) {
            // The E9 byte is not valid UTF-8 and no charset is declared, yet the title must come
            // out with é. This route is thus more lenient than fetchHTML, which refuses such a
            // page.
            return HttpResponse::bytes("<head><meta name='twitter:title' content='Crawler caf\xe9'>"
                                       "<meta property='og:image' content='/card.png'></head>",
                                       "text/html");
        }
        return HttpResponse::html("<title>Log in</title>");
    });
    tls.route("/card.png", HttpResponse::bytes(linkPng(32), "image/png"));

    const auto metadata = PageMetadataFetcher::getWebpageMetaViaURLSession(QStringLiteral("https://sho.test/someone/status/1"));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->title, QString::fromUtf8("Crawler café"));
    EXPECT_EQ(metadata->image, linkPng(32));
    const auto requests = tls.requestsFor("/someone/status/1");
    // The first request is the ordinary page fetch, the second the crawler's. The second goes to
    // social.test although the link named sho.test, and it carries the headers of a browser
    // navigation.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].headers.value("host"), QByteArray("social.test"));
    EXPECT_EQ(requests[1].headers.value("sec-fetch-mode"), QByteArray("navigate"));
    EXPECT_EQ(requests[1].headers.value("accept-language"), QByteArray("en-US,en;q=0.9"));

    // When the crawler page is not available, the first page's data stand.
    tls.route("/other/status/2", [](const HttpRequestRecord& request) {
        if (request.headers.value("user-agent").contains("Twitterbot")) {
            // Only the crawler's request fails here, so its 404 must not discard the title already
            // read from the ordinary page.
            return HttpResponse::html("gone", 404);
        }
        return HttpResponse::html("<title>First page</title>");
    });
    const auto fallback = PageMetadataFetcher::getWebpageMetaViaURLSession(QStringLiteral("https://social.test/other/status/2"));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->title, QStringLiteral("First page"));
}

}  // namespace
