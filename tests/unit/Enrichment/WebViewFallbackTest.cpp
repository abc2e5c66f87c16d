// The off-screen web-view fallback, called from a job thread while the GUI
// thread runs its event loop.
#include "support/LoopbackHttpServer.h"
#include "TestMedia.h"
#include "WebViewOnJobThread.h"

#include "Utils/Enrichment/EnrichmentSettings.h"
#include "Utils/Enrichment/WebPageMetadataFetcher.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace enrichtest;

namespace {

// The web engine needs its switches before the application object exists.
const bool fallbackEnginePrepared = [] {
    WebPageMetadataFetcher::prepareProcess();
    return true;
}();

QByteArray fallbackPng(int size) { return enrichtest::TestMedia::png(size); }

// The longest page load the reader allows. The call returns as soon as the
// page has loaded, so a test that needs the loaded page waits for that event
// rather than racing a clock (the web engine starts slowly on a busy machine).
constexpr double kFallbackUntilLoaded = 120.0;

class WebViewFallback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fallbackEnginePrepared);
        EnrichmentSettings::clearHostOverrides();
        EnrichmentSettings::setAllowsPrivateHosts(true);
    }
    void TearDown() override {
        EnrichmentSettings::setAllowsPrivateHosts(false);
        EnrichmentSettings::clearHostOverrides();
    }
};

TEST_F(WebViewFallback, ReadsATitleThatOnlyAScriptSets) {
    LoopbackHttpServer server;
    server.route("/app", HttpResponse::html(
                             "<html><head><meta property='og:title' content='  '>"
                             "<meta name='twitter:image' content='/hero.png'>"
                             "<script>document.addEventListener('DOMContentLoaded', function () {"
                             "  document.title = 'Rendered ' + (6 * 7); });</script></head>"
                             "<body><img src='/tracker.png'></body></html>"));
    server.route("/hero.png", HttpResponse::bytes(fallbackPng(20), "image/png"));

    const auto metadata = fromJobThread(server.origin() + QStringLiteral("/app"), kFallbackUntilLoaded);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->title, QStringLiteral("Rendered 42"));
    EXPECT_EQ(metadata->imageUrl, QStringLiteral("/hero.png"));
    EXPECT_EQ(metadata->image, fallbackPng(20));
    EXPECT_FALSE(metadata->favicon);  // favicon addresses are upgraded to https, which this server lacks
    EXPECT_TRUE(server.requestsFor("/tracker.png").isEmpty());  // images never load in the page

    // Merged with an HTTP answer, the web view's fields win and its gaps are filled.
    WebpageMetadata http;
    http.title = QStringLiteral("HTTP title");
    http.faviconUrl = QStringLiteral("https://example.com/f.ico");
    const WebpageMetadata merged = metadata->fillingMissingValues(http);
    EXPECT_EQ(merged.title, QStringLiteral("Rendered 42"));
    EXPECT_EQ(merged.faviconUrl, QStringLiteral("https://example.com/f.ico"));
}

TEST_F(WebViewFallback, ImageLinksAreAnsweredWithoutAPage) {
    LoopbackHttpServer server(true);
    server.route("/photo", HttpResponse::bytes(fallbackPng(12), "image/png"));
    const QString url = server.origin() + QStringLiteral("/photo");
    const auto metadata = fromJobThread(url, 10);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->image, fallbackPng(12));
    EXPECT_EQ(metadata->imageUrl, url);
    EXPECT_FALSE(metadata->title);
    EXPECT_FALSE(metadata->favicon);
    EXPECT_EQ(server.requestsFor("/photo").size(), 2);  // the HEAD probe and the download
    EXPECT_EQ(server.requestsFor("/photo").first().method, QByteArray("HEAD"));
}

TEST_F(WebViewFallback, HungPagesFreeTheirSlot) {
    LoopbackHttpServer server;
    server.route("/hang", HttpResponse::html("<title>Stuck</title><script>"
                                             "window.onload = function () { for (;;) {} };</script>"));
    // The scripts' own bound ends the reading: the call's outer bound (kept
    // for a stalled GUI thread) would give no value at all.
    const auto metadata = fromJobThread(server.origin() + QStringLiteral("/hang"), 2);
    ASSERT_TRUE(metadata);  // a value, with what could be read
    EXPECT_FALSE(metadata->title && *metadata->title != QLatin1String("Stuck"));
}

TEST_F(WebViewFallback, DocumentsOverTwoMebibytesAreNotParsed) {
    // The page's own script grows its document. Within the cap the favicon
    // search reads that document; past it, the document is dropped and the
    // search fetches the site's page itself.
    auto page = [](qint64 characters) {
        return HttpResponse::html("<html><head><title>Grown</title><link rel=icon href=/declared.png></head><body>"
                                  "<script>document.body.appendChild(document.createTextNode('x'.repeat("
                                  + QByteArray::number(characters) + ")));</script></body></html>");
    };
    auto pageFetches = [](const LoopbackHttpServer& server) {
        int count = 0;
        for (const HttpRequestRecord& request : server.requestsFor("/")) {
            count += request.method == "GET" ? 1 : 0;
        }
        return count;
    };
    LoopbackHttpServer small;
    small.route("/", page(1000));
    LoopbackHttpServer large;
    large.route("/", page(WebPageMetadataFetcher::kMaxDocumentBytes + 1000));

    const auto fromSmall = fromJobThread(small.origin() + QStringLiteral("/"), kFallbackUntilLoaded);
    ASSERT_TRUE(fromSmall);
    EXPECT_EQ(fromSmall->title, QStringLiteral("Grown"));
    EXPECT_EQ(pageFetches(small), 1);  // the web view's load only

    const auto fromLarge = fromJobThread(large.origin() + QStringLiteral("/"), kFallbackUntilLoaded);
    ASSERT_TRUE(fromLarge);
    EXPECT_EQ(fromLarge->title, QStringLiteral("Grown"));
    EXPECT_EQ(pageFetches(large), 2);  // the web view's load and the favicon search's own fetch
}

// The preview image downloads beside the favicon on a thread of the read's
// own. A stop clears the queue of the shared thread pool; the pool here is
// full of other work and is cleared while the favicon is on its way, and the
// read still comes back, with its image.
TEST_F(WebViewFallback, ThePreviewImageIsNotLeftInASharedPoolThatAStopClears) {
    LoopbackHttpServer site;
    site.route("/", HttpResponse::html("<html><head><title>Bread</title>"
                                       "<meta property='og:image' content='/bread.png'>"
                                       "<link rel=icon href='https://www.site.test/icon.png'></head></html>"));
    site.route("/bread.png", HttpResponse::bytes(fallbackPng(16), "image/png"));
    LoopbackHttpServer icons(true);
    EnrichmentSettings::setHostOverride(QStringLiteral("www.site.test"), QStringLiteral("127.0.0.1"), icons.port());

    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore poolFreed;
    pool->start([&poolFreed] { poolFreed.tryAcquire(1, 120'000); });  // its one thread, taken
    icons.route("/icon.png", [&](const HttpRequestRecord&) {
        pool->clear();
        poolFreed.release();
        return HttpResponse::bytes(fallbackPng(8), "image/png");
    });

    const auto metadata = fromJobThread(site.origin() + QStringLiteral("/"), kFallbackUntilLoaded);
    poolFreed.release();  // when the favicon was never asked for
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->title, QStringLiteral("Bread"));
    EXPECT_EQ(metadata->favicon, fallbackPng(8));
    EXPECT_EQ(metadata->image, fallbackPng(16));
}

TEST_F(WebViewFallback, RefusedAndInvalidAddressesGiveNothing) {
    EXPECT_FALSE(fromJobThread(QStringLiteral("not a url"), 1));
    EnrichmentSettings::setAllowsPrivateHosts(false);
    LoopbackHttpServer server;
    EXPECT_FALSE(fromJobThread(server.origin() + QStringLiteral("/page"), 1));
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
