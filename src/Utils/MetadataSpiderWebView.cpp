/*
 * Renders a page off screen in Qt WebEngine and turns what its scripts leave in the document into
 * a title, image and favicon. getWebpageMetaViaWebview checks the address, probes it with a HEAD
 * request, then starts a WebViewSession on the GUI thread and waits for it. The two share one
 * SessionState, which the session fills once, under its mutex, as its last act. Parsing and
 * downloads follow on the calling thread. prepareProcess has to run before the application object
 * is created.
 */
#include "Utils/MetadataSpiderWebView.h"

#include "Utils/EnrichmentSettings.h"
#include "Utils/HttpTransfer.h"
#include "Utils/LinkFaviconFinder.h"
#include "Utils/Logging.h"
#include "Utils/MetadataSpider.h"
#include "Utils/PublicHostGuard.h"
#include "Utils/Request.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unistd.h>

PELU_LOGGING_CATEGORY(lcWebViewMeta, "webview-meta-extractor")

namespace {

const char* const kUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/126.0.0.0 Safari/537.36";

// Documents longer than 2097152 UTF-16 units (2 * 1024 * 1024) come back as the empty text, so a
// huge page is not copied out of the renderer. The caller checks the size again in UTF-8 bytes,
// since a non-ASCII character takes more than one.
const char* const kDocumentScript =
    "(function(){var e=document.documentElement;if(!e){return '';}"
    "var h=e.outerHTML.toString();return h.length<=2097152?h:'';})()";

// What the GUI-thread session hands back to the waiting thread.
struct SessionState {
    std::mutex mutex;
    std::condition_variable done;
    // Set last, under the mutex; a waiter that sees it true can rely on the other fields.
    bool finished = false;
    // Serves only the caller's log line: the scripts run after a failed or timed-out load too.
    bool loaded = false;
    QString html;
    QString metaJson;
};

// Blocks images, media, fonts and favicons, and any request that leaves the
// web for a non-public host or another scheme.
class BlockingInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // The resource type is judged before the scheme, so an image is blocked even when it is a
    // data: address.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
            info.block(true);
            return;
        default:
            break;
        }
        // These schemes name no network host, so there is nothing for the host check to judge.
        const QString scheme = info.requestUrl().scheme().toLower();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about")) {
            return;
        }
        if (PublicHostGuard::checkWithoutResolving(info.requestUrl()) != PublicHostGuard::Verdict::Allowed) {
            info.block(true);
        }
    }
};

// One off-screen page on the GUI thread: load with a time-out, then read the
// document and the meta script's answer, each evaluation bounded in time.
class WebViewSession : public QObject {
public:
    WebViewSession(const QUrl& url, int timeoutMs, std::shared_ptr<SessionState> state)
        : url_(url), timeoutMs_(timeoutMs), state_(std::move(state)) {}

    // Must run on the GUI thread, where the web engine's objects live. Interceptor, download
    // handler, settings and permission handler are all in place before load(), so they hold from
    // the first request on.
    void start() {
        profile_ = new QWebEngineProfile(this);  // no storage name: off the record
        profile_->setHttpUserAgent(QString::fromLatin1(kUserAgent));
        profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        // The profile does not take ownership of its interceptor; the session does, as parent.
        interceptor_ = new BlockingInterceptor(this);
        profile_->setUrlRequestInterceptor(interceptor_);
        connect(profile_, &QWebEngineProfile::downloadRequested, this,
                [](QWebEngineDownloadRequest* download) { download->cancel(); });
        qCInfo(lcWebViewMeta) << "🧱 已启用内容拦截器（屏蔽图片/媒体/字体）";

        page_ = new QWebEnginePage(profile_, this);
        page_->setAudioMuted(true);  // an off-screen reader is never heard
        QWebEngineSettings* settings = page_->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
        // Nobody can see the page to answer a permission prompt, so each one is denied at once.
        connect(page_, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                    page_->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                });
        connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (ok) {
                qCInfo(lcWebViewMeta) << "✅ WebView didFinish";
            } else {
                qCCritical(lcWebViewMeta) << "❌ WebView didFail: load failed";
            }
            resolveLoad(ok);
        });
        // With the session as context object, the timer dies with it. A time-out does not give up:
        // resolveLoad(false) still reads whatever part of the page has arrived.
        QTimer::singleShot(timeoutMs_, this, [this] {
            if (!loadResolved_) {
                qCWarning(lcWebViewMeta).noquote() << "⏰ WebView 加载超时: " + url_.toString(QUrl::FullyEncoded);
                resolveLoad(false);
            }
        });
        page_->load(url_);
    }

private:
    // The first of loadFinished and the time-out decides; later calls return at the flag, so the
    // scripts are started once. A failed load is read as well, because the head with its meta tags
    // may already be there.
    void resolveLoad(bool ok) {
        if (loadResolved_) {
            return;
        }
        loadResolved_ = true;
        loaded_ = ok;
        evaluate(QString::fromLatin1(kDocumentScript), [this](const QString& html, bool timedOut) {
            html_ = html;
            if (timedOut) {
                finish();  // the page's thread is stuck; a second script would wait as long
                return;
            }
            // Whether this second script timed out makes no difference: its text is then empty and
            // the session ends either way.
            evaluate(MetadataSpiderWebView::metaScript(), [this](const QString& json, bool) {
                metaJson_ = json;
                finish();
            });
        });
    }

    // Runs a script in our isolated world; an answer that is not a non-empty
    // text, or none within the bound, gives the empty text.
    void evaluate(const QString& script, std::function<void(const QString&, bool)> next) {
        // Shared by the script's answer and the timer below. Whichever comes first sets it and the
        // other returns, so `next` runs at most once.
        auto step = std::make_shared<bool>(false);
        auto proceed = std::make_shared<std::function<void(const QString&, bool)>>(std::move(next));
        // The page may hand over the answer when the session is already gone, hence the guarded
        // pointer. The timer needs none, as `this` is its context object.
        QPointer<WebViewSession> self(this);
        page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, step, proceed](const QVariant& value) {
            if (!self || *step) {
                return;
            }
            *step = true;
            (*proceed)(value.typeId() == QMetaType::QString ? value.toString() : QString(), false);
        });
        QTimer::singleShot(MetadataSpiderWebView::kScriptTimeoutMs, this, [step, proceed] {
            if (*step) {
                return;
            }
            *step = true;
            qCDebug(lcWebViewMeta) << "🧪 JS 执行失败: evaluation timed out";
            (*proceed)(QString(), true);
        });
    }

    // Publishes the results and ends the session. The values are copied before `finished` is set
    // and under the same lock, so the waiter cannot see a half-filled state. The notification
    // comes after the unlock, so the woken thread can take the mutex straight away.
    void finish() {
        {
            std::lock_guard lock(state_->mutex);
            state_->loaded = loaded_;
            state_->html = html_;
            state_->metaJson = metaJson_;
            state_->finished = true;
        }
        state_->done.notify_all();
        // The page goes before its profile (deferred deletions run in order);
        // the renderer process ends with the page.
        page_->deleteLater();
        page_ = nullptr;
        // The session owns itself: runSession keeps no pointer to it, so this is what frees it,
        // together with its children, the profile and the interceptor.
        deleteLater();
    }

    QUrl url_;
    int timeoutMs_;
    std::shared_ptr<SessionState> state_;
    QWebEngineProfile* profile_ = nullptr;
    BlockingInterceptor* interceptor_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    bool loadResolved_ = false;
    bool loaded_ = false;
    QString html_;
    QString metaJson_;
};

// A failed probe or a reply without a type gives no answer, which the caller does not treat as a
// refusal: it goes on to load the page.
std::optional<QString> headContentType(const QUrl& url) {
    QNetworkRequest request(url);
    const HttpTransfer::Result result =
        HttpTransfer::perform(request, "HEAD", MetadataSpiderWebView::kProbeTimeoutMs, 64 * 1024);
    if (!result.completed) {
        qCDebug(lcWebViewMeta).noquote() << "🧪 HEAD 请求失败，跳过类型预检: " + result.error;
        return std::nullopt;
    }
    if (result.contentType.isEmpty()) {
        return std::nullopt;
    }
    return result.contentType;
}

// An unset member means that the page had no usable value; neither member is ever set to an empty
// text.
struct Extracted {
    std::optional<QString> title;
    std::optional<QString> image;
};

// The answer is taken only if it is an object with both keys as texts. For example,
// {"title":"A","image":""} gives the title "A" and no image, while {"title":"A"} gives neither.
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
        extracted.image = MetadataSpider::strippingCdnThumbnailSuffix(image.toString());
    }
    return extracted;
}

// Runs the session on the GUI thread and waits for it, at most `boundMs`.
std::shared_ptr<SessionState> runSession(const QUrl& url, int timeoutMs, int boundMs) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return nullptr;
    }
    // Held jointly by the caller and the session, so a session that finishes after the caller
    // stopped waiting still writes to live memory.
    auto state = std::make_shared<SessionState>();
    auto startSession = [url, timeoutMs, state] {
        auto* session = new WebViewSession(url, timeoutMs, state);
        session->start();
    };
    // On the GUI thread a blocking wait would starve the session of the very events it needs, so
    // events are processed here until it finishes. Other handlers of the application can therefore
    // run during this call.
    if (QThread::currentThread() == app->thread()) {
        startSession();
        QDeadlineTimer deadline(boundMs);
        while (!deadline.hasExpired()) {
            {
                // The lock has to be released before processEvents: finish() takes the same mutex
                // on this same thread and would deadlock.
                std::lock_guard lock(state->mutex);
                if (state->finished) {
                    return state;
                }
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return nullptr;
    }
    QMetaObject::invokeMethod(app, startSession, Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    // The mutex is free while waiting. The predicate covers both a session that finished before
    // the wait began and a spurious wake-up.
    if (!state->done.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return state->finished; })) {
        return nullptr;
    }
    // From here the caller may read the state without the lock, since the session writes nothing
    // after setting `finished`.
    return state;
}

}  // namespace

const char* MetadataSpiderWebView::userAgent() { return kUserAgent; }

// Each list is in order of preference, and pick() returns the first entry that is not blank,
// untrimmed. With an og:title of two spaces and a document title "Home", the title is "Home".
// Missing values become '', so both keys are texts, as extractMeta demands.
QString MetadataSpiderWebView::metaScript() {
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

// Values already present in the environment win over the ones set here. Call it before
// constructing the application, because Qt requires AA_ShareOpenGLContexts to be set by then.
void MetadataSpiderWebView::prepareProcess() {
    // Chromium does not start as root while its sandbox is on.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Blocks the calling thread for the probe, the session and the downloads. Gives nothing for an
// unparsable or refused address or a stalled session; otherwise a result, whose fields may all be
// unset, as there is no hasPresentationMetadata() test here.
std::optional<WebpageMetadata> MetadataSpiderWebView::getWebpageMetaViaWebview(const QString& url,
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

    // The address is itself the picture, so no page is rendered and title and favicon stay unset.
    if (const auto type = headContentType(pageUrl); type && type->startsWith(QLatin1String("image/"))) {
        qCInfo(lcWebViewMeta).noquote() << "🖼️ 检测到图片资源，直接返回: " + *type;
        WebpageMetadata metadata;
        metadata.image = Request::fetchImage(absolute, std::nullopt);
        metadata.imageUrl = absolute;
        return metadata;
    }

    // Keeps the time-out between 0.1 and 120 seconds: 0.05 becomes 0.1 and 500 becomes 120, while
    // NaN or infinity becomes 10.
    const double seconds = std::isfinite(timeoutSeconds) ? qBound(0.1, timeoutSeconds, 120.0) : 10.0;
    const int timeoutMs = int(seconds * 1000);
    // The load, two script evaluations and 5 seconds to spare. A 10 second time-out gives 10000 +
    // 2 * kScriptTimeoutMs + 5000, so the session's own timers normally run out first.
    const int boundMs = timeoutMs + 2 * kScriptTimeoutMs + 5'000;  // only if the GUI thread stalls
    const auto state = runSession(pageUrl, timeoutMs, boundMs);
    if (!state) {
        qCWarning(lcWebViewMeta).noquote() << "⏰ WebView 加载超时: " + absolute;
        return std::nullopt;
    }
    qCInfo(lcWebViewMeta).noquote() << (state->loaded ? "🌐 WebView 加载完成: " : "🌐 WebView 未完全加载，尝试提取: ")
                                           + absolute;

    std::optional<HtmlDocument> document;
    const QByteArray html = state->html.toUtf8();
    // An oversized document or a timed-out script leaves `document` unset, and the favicon lookup
    // gets only the address.
    if (!html.isEmpty() && html.size() <= kMaxDocumentBytes) {
        document = HtmlDocument::parse(html, absolute, HtmlDocument::Scope::Metadata);
    }
    const Extracted extracted = extractMeta(state->metaJson);

    // The image and the favicon download side by side.
    QFuture<std::optional<QByteArray>> image;
    if (extracted.image) {
        const QString imageAddress = *extracted.image;
        image = QtConcurrent::run([imageAddress, absolute] { return Request::fetchImage(imageAddress, absolute); });
    }
    const auto favicon = LinkFaviconFinder::fetchFaviconData(pageUrl, document);

    WebpageMetadata metadata;
    metadata.title = extracted.title;
    // Same condition as at the start of the download: without it `image` is a default future with
    // no result to wait for.
    if (extracted.image) {
        metadata.image = image.result();
    }
    // The address is kept even if the download gave no bytes.
    metadata.imageUrl = extracted.image;
    metadata.favicon = favicon;
    return metadata;
}
