#include "Utils/Enrichment/WebPageReader.h"

#include "Utils/Logging.h"
#include "Utils/Enrichment/WebPageMetadataFetcher.h"
#include "Utils/Enrichment/PublicHostGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

PELU_LOGGING_CATEGORY(lcWebPageReader, "webview-meta-extractor")

namespace {

const char* const kDocumentScript =
    "(function(){var e=document.documentElement;if(!e){return '';}"
    "var h=e.outerHTML.toString();return h.length<=2097152?h:'';})()";

// What the GUI-thread session hands back to the waiting thread.
struct SessionState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool loaded = false;
    QString html;
    QString metaJson;
};

// Blocks images, media, fonts and favicons, and any request that leaves the
// web for a non-public host or another scheme.
class BlockingInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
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

    void start() {
        profile_ = new QWebEngineProfile(this);  // no storage name: off the record
        profile_->setHttpUserAgent(QString::fromLatin1(WebPageMetadataFetcher::userAgent()));
        profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        interceptor_ = new BlockingInterceptor(this);
        profile_->setUrlRequestInterceptor(interceptor_);
        connect(profile_, &QWebEngineProfile::downloadRequested, this,
                [](QWebEngineDownloadRequest* download) { download->cancel(); });
        qCInfo(lcWebPageReader) << "🧱 已启用内容拦截器（屏蔽图片/媒体/字体）";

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
        connect(page_, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                    page_->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                });
        connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (ok) {
                qCInfo(lcWebPageReader) << "✅ WebView didFinish";
            } else {
                qCCritical(lcWebPageReader) << "❌ WebView didFail: load failed";
            }
            resolveLoad(ok);
        });
        QTimer::singleShot(timeoutMs_, this, [this] {
            if (!loadResolved_) {
                qCWarning(lcWebPageReader).noquote() << "⏰ WebView 加载超时: " + url_.toString(QUrl::FullyEncoded);
                resolveLoad(false);
            }
        });
        page_->load(url_);
    }

private:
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
            evaluate(WebPageMetadataFetcher::metaScript(), [this](const QString& json, bool) {
                metaJson_ = json;
                finish();
            });
        });
    }

    // Runs a script in our isolated world; an answer that is not a non-empty
    // text, or none within the bound, gives the empty text.
    void evaluate(const QString& script, std::function<void(const QString&, bool)> next) {
        auto step = std::make_shared<bool>(false);
        auto proceed = std::make_shared<std::function<void(const QString&, bool)>>(std::move(next));
        QPointer<WebViewSession> self(this);
        page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, step, proceed](const QVariant& value) {
            if (!self || *step) {
                return;
            }
            *step = true;
            (*proceed)(value.typeId() == QMetaType::QString ? value.toString() : QString(), false);
        });
        QTimer::singleShot(WebPageMetadataFetcher::kScriptTimeoutMs, this, [step, proceed] {
            if (*step) {
                return;
            }
            *step = true;
            qCDebug(lcWebPageReader) << "🧪 JS 执行失败: evaluation timed out";
            (*proceed)(QString(), true);
        });
    }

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

// Runs the session on the GUI thread and waits for it, at most `boundMs`.
std::shared_ptr<SessionState> runSession(const QUrl& url, int timeoutMs, int boundMs) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return nullptr;
    }
    auto state = std::make_shared<SessionState>();
    auto startSession = [url, timeoutMs, state] {
        auto* session = new WebViewSession(url, timeoutMs, state);
        session->start();
    };
    if (QThread::currentThread() == app->thread()) {
        startSession();
        QDeadlineTimer deadline(boundMs);
        while (!deadline.hasExpired()) {
            {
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
    if (!state->done.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return state->finished; })) {
        return nullptr;
    }
    return state;
}

}  // namespace

std::optional<WebEngineComponents::PageSnapshot> WebPageReader::read(const QUrl& url, int timeoutMs, int boundMs) {
    const auto state = runSession(url, timeoutMs, boundMs);
    if (!state) {
        return std::nullopt;
    }
    WebEngineComponents::PageSnapshot snapshot;
    snapshot.loaded = state->loaded;
    snapshot.html = state->html;
    snapshot.metaJson = state->metaJson;
    return snapshot;
}
