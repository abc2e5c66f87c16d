// The web-view fallback of link previews reaches no private address: not
// through a redirect of the page, not through a part of it, whatever the
// address's spelling, and not through a name that resolves to one.
#include "support/LoopbackHttpServer.h"
#include "WebViewOnJobThread.h"

#include "Platform/Network/NetworkModule.h"
#include "Platform/Network/NetworkProvider.h"
#include "Utils/Enrichment/EnrichmentSettings.h"
#include "Utils/Enrichment/WebPageHostChecks.h"
#include "Utils/Enrichment/WebPageMetadataFetcher.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace enrichtest;

namespace {

// Every name under preview.test reaches this machine's loopback in the web
// engine, which resolves names itself; which of them is public is up to the
// resolver below, the one the link fetches ask.
const bool webEnginePrepared = [] {
    WebPageMetadataFetcher::prepareProcess();
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --host-resolver-rules=\"MAP *.preview.test 127.0.0.1\"";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    return true;
}();

const QByteArray kPublicAddress = QByteArray::fromHex("5db8d822");  // 93.184.216.34

// The network module with fixed answers for the test's names.
class TableResolver : public NetworkProvider {
public:
    QList<QByteArray> resolve(const QString& hostName) override {
        if (hostName == QLatin1String("inner.preview.test")) return {QByteArray::fromHex("7f000001")};
        if (hostName == QLatin1String("mapped.preview.test")) return {QByteArray::fromHex("00000000000000000000ffffa9fea9fe")};
        if (hostName.endsWith(QLatin1String(".preview.test"))) return {kPublicAddress};
        return {};
    }
};

// The longest load allowed; the call returns once the page is read.
constexpr double kUntilLoaded = 100.0;

class WebViewPrivateAddresses : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(webEnginePrepared);
        real_ = dynamic_cast<QObject*>(NetworkModule::components());
        NetworkModule::setProvider(&resolver_);
        EnrichmentSettings::clearHostOverrides();
        EnrichmentSettings::setAllowsPrivateHosts(false);
    }
    void TearDown() override {
        NetworkModule::setProvider(real_);
        EnrichmentSettings::clearHostOverrides();
    }

    QString onSite(const QString& path) const {
        return QStringLiteral("http://public.preview.test:%1%2").arg(site.port()).arg(path);
    }

    TableResolver resolver_;
    QObject* real_ = nullptr;
    LoopbackHttpServer site;                                  // the public site
    LoopbackHttpServer inner;                                 // a service of this machine, on 127.0.0.1
    LoopbackHttpServer second{false, QStringLiteral("127.0.0.2")};  // and one on 127.0.0.2
};

TEST_F(WebViewPrivateAddresses, APageThatRedirectsToAPrivateAddressIsNeverFollowedThere) {
    const struct {
        const char* route;
        QString target;
        const LoopbackHttpServer* reached;
    } cases[] = {
        {"/to-second", second.origin() + QStringLiteral("/secret"), &second},
        {"/to-decimal", QStringLiteral("http://2130706433:%1/secret").arg(inner.port()), &inner},
        {"/to-name", QStringLiteral("http://inner.preview.test:%1/secret").arg(inner.port()), &inner},
    };
    for (const auto& c : cases) {
        site.route(c.route, HttpResponse::redirect(c.target.toUtf8()));
    }
    for (const auto& c : cases) {
        fromJobThread(onSite(QString::fromLatin1(c.route)), kUntilLoaded);
        ASSERT_EQ(site.requestsFor(c.route).size(), 1) << c.route;  // the page itself was loaded
        EXPECT_TRUE(c.reached->requestsFor("/secret").isEmpty()) << c.route << " reached " << c.target.toStdString();
    }
}

TEST_F(WebViewPrivateAddresses, NoPartOfAPageReachesAPrivateAddress) {
    const QByteArray inside = QByteArray::number(inner.port());
    site.route("/to-mapped", HttpResponse::redirect("http://[::ffff:127.0.0.1]:" + inside + "/mapped-frame"));
    site.route("/page", HttpResponse::html(
                            "<html><head><title>Parts</title>"
                            "<link rel=stylesheet href='http://2130706433:" + inside + "/style.css'>"
                            "<script src='http://inner.preview.test:" + inside + "/named.js'></script>"
                            "<script src='http://0x7f.1:" + inside + "/hex.js'></script>"
                            "</head><body><iframe src='/to-mapped'></iframe>"
                            "<iframe src='http://[::ffff:7f00:1]:" + inside + "/literal-frame'></iframe>"
                            "<script>fetch('" + second.origin().toUtf8() + "/fetched').catch(function () {});"
                            "</script></body></html>"));
    const auto metadata = fromJobThread(onSite(QStringLiteral("/page")), kUntilLoaded);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->title, QStringLiteral("Parts"));
    ASSERT_EQ(site.requestsFor("/to-mapped").size(), 1);  // the frame was loaded up to its redirect
    EXPECT_TRUE(inner.requests().isEmpty()) << inner.requests().first().target.constData();
    EXPECT_TRUE(second.requests().isEmpty()) << second.requests().first().target.constData();
}

TEST_F(WebViewPrivateAddresses, PublicNamesAreFollowedOnceJudged) {
    // A redirect to a public name the page had not met, whose page takes its
    // title from a script on a third public name.
    site.route("/moved", HttpResponse::redirect(
                             QStringLiteral("http://other.preview.test:%1/landing").arg(site.port()).toUtf8()));
    site.route("/landing", HttpResponse::html(
                               "<html><head><title>Landing</title><script src='http://cdn.preview.test:"
                               + QByteArray::number(site.port()) + "/title.js'></script></head></html>"));
    site.route("/title.js", HttpResponse::bytes("document.title = 'Set by the script';", "text/javascript"));
    const auto metadata = fromJobThread(onSite(QStringLiteral("/moved")), kUntilLoaded);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->title, QStringLiteral("Set by the script"));
    EXPECT_FALSE(site.requestsFor("/title.js").isEmpty());
}

TEST_F(WebViewPrivateAddresses, EveryAddressIsJudgedAsALinkFetchJudgesIt) {
    using Answer = WebPageHostChecks::Answer;
    const std::pair<const char*, Answer> withoutResolving[] = {
        {"http://127.0.0.2/", Answer::refused},
        {"http://2130706433/", Answer::refused},
        {"http://0x7f.0.0.1/", Answer::refused},
        {"http://017700000001/", Answer::refused},
        {"http://[::1]/", Answer::refused},
        {"http://[::ffff:127.0.0.1]/", Answer::refused},
        {"http://[::ffff:7f00:1]/", Answer::refused},
        {"http://169.254.169.254/latest/meta-data/", Answer::refused},
        {"http://[::ffff:169.254.169.254]/", Answer::refused},
        {"http://10.0.0.1/", Answer::refused},
        {"https://192.168.1.1/", Answer::refused},
        {"http://[fe80::1]/", Answer::refused},
        {"http://[fd00::1]/", Answer::refused},
        {"http://localhost:8080/", Answer::refused},
        {"http://printer.local/", Answer::refused},
        {"http://intranet/", Answer::refused},
        {"file:///etc/passwd", Answer::refused},
        {"ftp://93.184.216.34/", Answer::refused},
        {"http://93.184.216.34/", Answer::allowed},
        {"https://[2606:4700::1111]/", Answer::allowed},
        {"data:text/html,<p>x</p>", Answer::allowed},
        {"about:blank", Answer::allowed},
        {"https://public.preview.test/", Answer::notYetKnown},
    };
    for (const auto& [url, answer] : withoutResolving) {
        EXPECT_EQ(WebPageHostChecks::answerWithoutResolving(QUrl(QString::fromLatin1(url))), answer) << url;
    }
    // Names are resolved first, off the asking thread, and judged by every address.
    WebPageHostChecks checks;
    QSignalSpy judged(&checks, &WebPageHostChecks::judged);
    const std::pair<const char*, Answer> named[] = {
        {"http://inner.preview.test/", Answer::refused},
        {"http://mapped.preview.test/", Answer::refused},  // the metadata address, IPv4-mapped
        {"http://nowhere.example/", Answer::refused},      // does not resolve
        {"http://public.preview.test/", Answer::allowed},
    };
    for (const auto& [url, answer] : named) {
        EXPECT_EQ(checks.answer(QUrl(QString::fromLatin1(url))), Answer::notYetKnown) << url;
    }
    ASSERT_TRUE(pelutest::waitUntil([&] { return judged.size() == 4; }, std::chrono::seconds(60)));
    for (const auto& [url, answer] : named) {
        EXPECT_EQ(checks.answer(QUrl(QString::fromLatin1(url))), answer) << url;
    }
    EXPECT_EQ(checks.pendingCount(), 0);
    EXPECT_TRUE(checks.judgeNow(QUrl(QStringLiteral("https://other.preview.test/"))));
    EXPECT_FALSE(checks.judgeNow(QUrl(QStringLiteral("https://inner.preview.test/"))));
}

}  // namespace
