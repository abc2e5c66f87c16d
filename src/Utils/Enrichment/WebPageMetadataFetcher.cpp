#include "Utils/Enrichment/WebPageMetadataFetcher.h"

#include "Platform/WebEngine/WebEngineComponents.h"
#include "Platform/WebEngine/WebEngineModule.h"
#include "Utils/Enrichment/EnrichmentSettings.h"
#include "Utils/Enrichment/HttpTransfer.h"
#include "Utils/Enrichment/LinkFaviconLocator.h"
#include "Base/Logging.h"
#include "Utils/Enrichment/PageMetadataFetcher.h"
#include "Utils/Enrichment/PublicHostGuard.h"
#include "Utils/Enrichment/Request.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <future>
#include <system_error>
#include <unistd.h>

PELU_LOGGING_CATEGORY(lcWebViewMeta, "webview-meta-extractor")

namespace {

const char* const kUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/126.0.0.0 Safari/537.36";

std::optional<QString> headContentType(const QUrl& url) {
    HttpRequest request(url);
    request.method = "HEAD";
    const HttpResult result = HttpTransfer::perform(request, WebPageMetadataFetcher::kProbeTimeoutMs, 64 * 1024);
    if (!result.completed) {
        qCDebug(lcWebViewMeta).noquote() << "🧪 HEAD 请求失败，跳过类型预检: " + result.error;
        return std::nullopt;
    }
    if (result.contentType.isEmpty()) {
        return std::nullopt;
    }
    return result.contentType;
}

struct Extracted {
    std::optional<QString> title;
    std::optional<QString> image;
};

Extracted extractMeta(const QString& json) {
    Extracted extracted;
    if (json.isEmpty()) {
        return extracted;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return extracted;
    }
    const QJsonObject object = document.object();
    const QJsonValue title = object.value(QStringLiteral("title"));
    const QJsonValue image = object.value(QStringLiteral("image"));
    if (!title.isString() || !image.isString()) {
        return extracted;
    }
    if (!title.toString().isEmpty()) {
        extracted.title = title.toString();
    }
    if (!image.toString().isEmpty()) {
        extracted.image = PageMetadataFetcher::strippingCdnThumbnailSuffix(image.toString());
    }
    return extracted;
}

}  // namespace

const char* WebPageMetadataFetcher::userAgent() { return kUserAgent; }

QString WebPageMetadataFetcher::metaScript() {
    return QStringLiteral(
        "(function(){"
        "function attr(s){var e=document.querySelector(s);if(!e){return '';}"
        "var v=e.getAttribute('content');return v==null?'':String(v);}"
        "function pick(l){for(var i=0;i<l.length;i++){if(l[i]&&l[i].trim().length>0){return l[i];}}return '';}"
        "var t=pick([attr('meta[property=\"og:title\"]'),attr('meta[name=\"og:title\"]'),"
        "attr('meta[name=\"title\"]'),document.title||'']);"
        "var i=pick([attr('meta[property=\"og:image\"]'),attr('meta[name=\"og:image\"]'),"
        "attr('meta[property=\"og:image:secure_url\"]'),attr('meta[name=\"twitter:image\"]'),"
        "attr('meta[name=\"twitter:image:src\"]'),attr('meta[itemprop=\"image\"]')]);"
        "return JSON.stringify({title:t,image:i});})()");
}

void WebPageMetadataFetcher::prepareProcess() {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing");
    }
    // No Qt::AA_ShareOpenGLContexts: it makes the application create a GL
    // context at start (loading the GL driver and its threads) although
    // nothing is drawn with GL. The engine, loaded later, composites in
    // software; WebEngineShareContext stands in for the context it looks for.
}

std::optional<WebpageMetadata> WebPageMetadataFetcher::getWebpageMetaViaWebview(const QString& url,
                                                                               double timeoutSeconds) {
    qCInfo(lcWebViewMeta).noquote() << "🌐 使用 WebView 获取meta信息: " + url;
    if (!Request::isParsableURL(url)) {
        qCCritical(lcWebViewMeta).noquote() << "❌ Invalid URL for WebView: " + url;
        return std::nullopt;
    }
    const QUrl pageUrl(url, QUrl::StrictMode);
    const QString absolute = pageUrl.toString(QUrl::FullyEncoded);
    const PublicHostGuard::Verdict verdict = PublicHostGuard::check(pageUrl);
    if (verdict != PublicHostGuard::Verdict::Allowed) {
        qCWarning(lcWebViewMeta).noquote() << "🚫 WebView request refused: " + absolute + " ("
                                                  + PublicHostGuard::describe(verdict) + ")";
        return std::nullopt;
    }

    if (const auto type = headContentType(pageUrl); type && type->startsWith(QLatin1String("image/"))) {
        qCInfo(lcWebViewMeta).noquote() << "🖼️ 检测到图片资源，直接返回: " + *type;
        WebpageMetadata metadata;
        metadata.image = Request::fetchImage(absolute, std::nullopt);
        metadata.imageUrl = absolute;
        return metadata;
    }

    const double seconds = std::isfinite(timeoutSeconds) ? qBound(0.1, timeoutSeconds, 120.0) : 10.0;
    const int timeoutMs = int(seconds * 1000);
    const int boundMs = timeoutMs + 2 * kScriptTimeoutMs + 5'000;  // only if the GUI thread stalls
    if (HttpTransfer::isStopped()) {
        return std::nullopt;  // the process is ending: no engine is loaded for it
    }
    WebEngineComponents* engine = WebEngineModule::components();
    if (!engine) {
        qCCritical(lcWebViewMeta).noquote() << "❌ WebView unavailable: " + absolute;
        return std::nullopt;
    }
    const auto state = engine->readPage(pageUrl, timeoutMs, boundMs);
    if (!state) {
        qCWarning(lcWebViewMeta).noquote() << "⏰ WebView 加载超时: " + absolute;
        return std::nullopt;
    }
    qCInfo(lcWebViewMeta).noquote() << (state->loaded ? "🌐 WebView 加载完成: " : "🌐 WebView 未完全加载，尝试提取: ")
                                           + absolute;

    std::optional<HtmlDocument> document;
    const QByteArray html = state->html.toUtf8();
    if (!html.isEmpty() && html.size() <= kMaxDocumentBytes) {
        document = HtmlDocument::parse(html, absolute, HtmlDocument::Scope::Metadata);
    }
    const Extracted extracted = extractMeta(state->metaJson);

    // The image and the favicon download side by side. The image comes on a
    // thread of this call's own, which the call joins: whoever waits for the
    // call (a stop waiting for the background jobs) waits for the download
    // too, and the result is handed over as the thread ends. On the global
    // pool, the download could still sit in the queue a stop clears, and this
    // call would wait for it for ever; and its result would go with whichever
    // holder of its future let go last, ordered inside libQt6Core only.
    std::future<std::optional<QByteArray>> image;
    if (extracted.image) {
        try {
            image = std::async(std::launch::async, [imageAddress = *extracted.image, absolute] {
                return Request::fetchImage(imageAddress, absolute);
            });
        } catch (const std::system_error& error) {
            qCWarning(lcWebViewMeta).noquote() << "⚠️ 图片下载线程未能启动，改为依次下载: " + QString::fromLocal8Bit(error.what());
        }
    }
    const auto favicon = LinkFaviconLocator::fetchFaviconData(pageUrl, document);

    WebpageMetadata metadata;
    metadata.title = extracted.title;
    if (extracted.image) {
        metadata.image = image.valid() ? image.get() : Request::fetchImage(*extracted.image, absolute);
    }
    metadata.imageUrl = extracted.image;
    metadata.favicon = favicon;
    return metadata;
}
