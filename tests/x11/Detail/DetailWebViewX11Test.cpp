#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"
#include "Views/Detail/ClipRecordDetailHTMLWebView.h"
#include "Views/Detail/ClipRecordDetailURLWebView.h"
#include "Views/Detail/ClipRecordDetailWebProfile.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QWebEnginePage>

#include <memory>
#include <utility>
#include <gtest/gtest.h>

namespace {

using Mode = ClipRecordDetailWebRequestGuard::Mode;

struct LoadedPage {
    bool finished = false;
    bool ok = false;
    QString text;
};

// Shows clip HTML and waits until the page finished loading and its text was read.
// The state is shared with the callbacks: a refused navigation may report a
// load after this returns, and a text read may answer after a time-out.
LoadedPage show(ClipRecordDetailHTMLWebView& view, const QString& html) {
    struct State {
        bool loaded = false;
        LoadedPage page;
    };
    const auto state = std::make_shared<State>();
    const QMetaObject::Connection connection =
        QObject::connect(&view, &QWebEngineView::loadFinished, &view, [state, &view](bool ok) {
            // Only the page's own load counts; a refused navigation reports later.
            if (std::exchange(state->loaded, true)) {
                return;
            }
            state->page.ok = ok;
            view.page()->toPlainText([state](const QString& text) {
                state->page.text = text;
                state->page.finished = true;
            });
        });
    view.update(html, std::nullopt, std::nullopt, false, true);
    EXPECT_TRUE(pelutest::waitUntil([&] { return state->page.finished; }, std::chrono::seconds(60)));
    QObject::disconnect(connection);
    return state->page;
}

}  // namespace

TEST(DetailHTMLWebView, ShowsLargeClipHTML) {
    ClipRecordDetailHTMLWebView view;
    view.resize(700, 400);
    view.show();
    QString html = QStringLiteral("<p>BEGIN</p>");
    const QString filler = QStringLiteral("<p>") + QString(1000, QLatin1Char('x')) + QStringLiteral(" äöü</p>");
    while (html.size() < 3 * 1024 * 1024) {
        html += filler;
    }
    html += QStringLiteral("<p>END-MARKER</p>");
    const LoadedPage page = show(view, html);
    EXPECT_TRUE(page.ok);
    EXPECT_TRUE(page.text.startsWith(QStringLiteral("BEGIN")));
    EXPECT_TRUE(page.text.contains(QStringLiteral("äöü")));
    EXPECT_TRUE(page.text.trimmed().endsWith(QStringLiteral("END-MARKER")));
}

TEST(DetailHTMLWebView, RunsNoScriptAndLoadsNothingElse) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString remote = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    ClipRecordDetailWebRequestGuard* guard = ClipRecordDetailWebProfile::guard(Mode::clipHTML);
    const int blockedBefore = guard->blockedCount();

    ClipRecordDetailHTMLWebView view;
    view.resize(700, 400);
    view.show();
    const QString html = QStringLiteral(
                             "<meta http-equiv=\"refresh\" content=\"0; url=%1/elsewhere.html\">"
                             "<link rel=\"stylesheet\" href=\"%1/style.css\">"
                             "<p>STATIC</p><img src=\"%1/pixel.png\"><img src=\"file:///etc/hostname\">"
                             "<iframe src=\"%1/frame.html\"></iframe>"
                             "<script>document.write('SCRIPT-RAN');</script>"
                             "<noscript>NO-SCRIPT</noscript>")
                             .arg(remote);
    const LoadedPage page = show(view, html);
    EXPECT_TRUE(page.ok);
    EXPECT_TRUE(page.text.contains(QStringLiteral("STATIC")));
    EXPECT_FALSE(page.text.contains(QStringLiteral("SCRIPT-RAN")));
    EXPECT_TRUE(page.text.contains(QStringLiteral("NO-SCRIPT")));
    // The style sheet and the image were asked for and refused (the frame is
    // refused as a navigation, the file: image by the engine); none reached
    // the server.
    EXPECT_GE(guard->blockedCount() - blockedBefore, 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(server.hasPendingConnections());
    EXPECT_FALSE(server.waitForNewConnection(200));
    // The page did not navigate away (the refresh is refused).
    EXPECT_EQ(view.url(), view.pageURL());
}

TEST(DetailURLWebView, LoadsEachAddressOnceAndOnlyWebAddresses) {
    EXPECT_TRUE(ClipRecordDetailWebRequestGuard::isAllowed(Mode::liveLink, QUrl("https://example.com/")));
    EXPECT_FALSE(ClipRecordDetailWebRequestGuard::isAllowed(Mode::liveLink, QUrl("file:///etc/passwd")));
    EXPECT_FALSE(ClipRecordDetailWebRequestGuard::isAllowed(Mode::liveLink, QUrl("pelu-clip://page/x")));
    EXPECT_FALSE(ClipRecordDetailWebRequestGuard::isAllowed(Mode::clipHTML, QUrl("https://example.com/")));

    // A web server that answers each page asked for, so no load is still
    // pending when the view goes away, and that tells what it was asked for.
    enrichtest::LoopbackHttpServer server;
    for (const char* path : {"/a", "/b"}) {
        server.route(path, enrichtest::HttpResponse::html("<p>page</p>"));
    }
    const auto asked = [&server] {
        QStringList paths;
        for (const enrichtest::HttpRequestRecord& request : server.requests()) {
            if (request.path() != "/favicon.ico") {
                paths.append(QString::fromLatin1(request.path()));
            }
        }
        return paths;
    };

    int finished = 0;  // declared first: it outlives the view and its signals
    ClipRecordDetailURLWebView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&] { ++finished; });
    const QUrl first(QStringLiteral("http://127.0.0.1:%1/a").arg(server.port()));
    view.update(first);
    view.update(first);
    EXPECT_EQ(view.loadCount(), 1);
    ASSERT_TRUE(pelutest::waitUntil([&] { return finished >= 1; }, std::chrono::seconds(60)));
    EXPECT_EQ(asked(), QStringList{QStringLiteral("/a")});

    view.update(QUrl(QStringLiteral("http://127.0.0.1:%1/b").arg(server.port())));
    EXPECT_EQ(view.loadCount(), 2);
    ASSERT_TRUE(pelutest::waitUntil([&] { return finished >= 2; }, std::chrono::seconds(60)));
    EXPECT_EQ(asked(), (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
}
