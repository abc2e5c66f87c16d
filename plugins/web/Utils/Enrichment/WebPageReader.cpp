#include "Utils/Enrichment/WebPageReader.h"

#include "Base/Logging.h"
#include "Base/QueuedCall.h"
#include "Utils/Enrichment/WebPageMetadataFetcher.h"
#include "Utils/Enrichment/HttpTransfer.h"
#include "Utils/Enrichment/WebPageHostChecks.h"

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

#include <atomic>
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

// Blocks images, media, fonts and favicons, and every request (a redirect's
// too) that the host checks do not allow: one to a host that is not public,
// or to a name not judged yet, which the checks then judge.
class BlockingInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    BlockingInterceptor(WebPageHostChecks* hosts, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), hosts_(hosts) {}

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
        if (hosts_->answer(info.requestUrl()) != WebPageHostChecks::Answer::allowed) {
            info.block(true);
        }
    }

private:
    WebPageHostChecks* hosts_;
};

// The engine asks the page before it makes or follows a navigation (a
// frame's load or its redirect), and only then sends the request: a redirect
// refused here is never sent, whereas one refused by the interceptor may
// already be on its way. A navigation of the page's own frame to a name not
// judged yet waits for the name's verdict.
class ReaderPage : public QWebEnginePage {
public:
    ReaderPage(QWebEngineProfile* profile, WebPageHostChecks* hosts, std::function<void(const QUrl&)> waitForHost,
               QObject* parent)
        : QWebEnginePage(profile, parent), hosts_(hosts), waitForHost_(std::move(waitForHost)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        switch (hosts_->answer(url)) {
        case WebPageHostChecks::Answer::allowed: return true;
        case WebPageHostChecks::Answer::refused:
            qCWarning(lcWebPageReader).noquote() << "🚫 WebView navigation refused: " + url.toDisplayString();
            return false;
        case WebPageHostChecks::Answer::notYetKnown:
            if (isMainFrame) {
                waitForHost_(url);
            }
            return false;
        }
        return false;
    }

private:
    WebPageHostChecks* hosts_;
    std::function<void(const QUrl&)> waitForHost_;
};

class WebViewSession;

// The sessions under way (GUI thread only), and whether reading has stopped.
QList<QPointer<WebViewSession>>& liveSessions() {
    static QList<QPointer<WebViewSession>> sessions;
    return sessions;
}
std::atomic<bool> readingStopped{false};

// One off-screen page on the GUI thread: load with a time-out, then read the
// document and the meta script's answer, each evaluation bounded in time.
class WebViewSession : public QObject {
public:
    WebViewSession(const QUrl& url, int timeoutMs, std::shared_ptr<SessionState> state,
                   std::shared_ptr<WebPageHostChecks> hosts)
        : url_(url), timeoutMs_(timeoutMs), state_(std::move(state)), hosts_(std::move(hosts)) {
        liveSessions().append(this);
    }
    ~WebViewSession() override { liveSessions().removeAll(this); }

    // Ends the session at once with nothing read: its reader returns, and the
    // page and its profile go with the next deferred deletions.
    void drop() {
        loadResolved_ = true;
        html_.clear();
        metaJson_.clear();
        finish();
    }

    void start() {
        profile_ = new QWebEngineProfile(this);  // no storage name: off the record
        profile_->setHttpUserAgent(QString::fromLatin1(WebPageMetadataFetcher::userAgent()));
        profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        interceptor_ = new BlockingInterceptor(hosts_.get(), this);
        profile_->setUrlRequestInterceptor(interceptor_);
        connect(hosts_.get(), &WebPageHostChecks::judged, this, [this](const QString& host, bool allowed) {
            onHostJudged(host, allowed);
        });
        connect(profile_, &QWebEngineProfile::downloadRequested, this,
                [](QWebEngineDownloadRequest* download) { download->cancel(); });
        qCInfo(lcWebPageReader) << "🧱 已启用内容拦截器（屏蔽图片/媒体/字体）";

        page_ = new ReaderPage(profile_, hosts_.get(), [this](const QUrl& target) { waitForHost(target); }, this);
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
                    if (page_) {
                        page_->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                    }
                });
        connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (loadResolved_) {
                return;
            }
            if (!awaitedUrl_.isEmpty()) {
                // The load stopped only until its host is judged; it goes on
                // once both this end and the verdict are in.
                awaitedStopped_ = true;
                if (awaitedVerdict_) {
                    loadAwaited();
                }
                return;
            }
            if (ok && secondLoadWanted()) {
                return;  // loads again once the names it met are judged
            }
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
    // The page's frame goes to a name not judged yet (a redirect, mostly):
    // its load is refused for now and made again once the name is allowed.
    void waitForHost(const QUrl& target) {
        if (loadResolved_) {
            return;
        }
        awaitedUrl_ = target;
        awaitedStopped_ = false;
        awaitedVerdict_.reset();
    }

    void loadAwaited() {
        const QUrl target = std::exchange(awaitedUrl_, QUrl());
        if (!*awaitedVerdict_ || ++hops_ > HttpTransfer::kMaxRedirects) {
            qCWarning(lcWebPageReader).noquote() << "🚫 WebView navigation refused: " + target.toDisplayString();
            resolveLoad(false);
            return;
        }
        page_->load(target);
    }

    void onHostJudged(const QString& host, bool allowed) {
        if (loadResolved_) {
            return;
        }
        if (!awaitedUrl_.isEmpty() && awaitedUrl_.host().toLower() == host) {
            awaitedVerdict_ = allowed;
            if (awaitedStopped_) {
                loadAwaited();
            }
            return;
        }
        namesAllowedSinceLoad_ = namesAllowedSinceLoad_ || allowed;
        if (waitingForNames_ && hosts_->pendingCount() == 0) {
            waitingForNames_ = false;
            if (namesAllowedSinceLoad_) {
                reloaded_ = true;
                page_->triggerAction(QWebEnginePage::Reload);
            } else {
                resolveLoad(true);
            }
        }
    }

    // Scripts and other parts from names not judged yet were refused on the
    // first load; once those names are judged and any is allowed, the page
    // loads once more with them. True while that is under way.
    bool secondLoadWanted() {
        if (reloaded_) {
            return false;
        }
        if (hosts_->pendingCount() > 0) {
            waitingForNames_ = true;
            return true;
        }
        if (namesAllowedSinceLoad_) {
            reloaded_ = true;
            page_->triggerAction(QWebEnginePage::Reload);
            return true;
        }
        return false;
    }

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
        // The page answers every script it still owes as it is destroyed: a
        // session finished or dropped meanwhile takes no step after that.
        page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, step, proceed](const QVariant& value) {
            if (!self || self->finished_ || *step) {
                return;
            }
            *step = true;
            (*proceed)(value.typeId() == QMetaType::QString ? value.toString() : QString(), false);
        });
        QTimer::singleShot(WebPageMetadataFetcher::kScriptTimeoutMs, this, [this, step, proceed] {
            if (finished_ || *step) {
                return;
            }
            *step = true;
            qCDebug(lcWebPageReader) << "🧪 JS 执行失败: evaluation timed out";
            (*proceed)(QString(), true);
        });
    }

    void finish() {
        if (finished_) {
            return;
        }
        finished_ = true;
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
        if (page_) {
            page_->deleteLater();
            page_ = nullptr;
        }
        deleteLater();
    }

    QUrl url_;
    int timeoutMs_;
    std::shared_ptr<SessionState> state_;
    std::shared_ptr<WebPageHostChecks> hosts_;
    QUrl awaitedUrl_;    // a load of the frame waiting for its host's verdict
    bool awaitedStopped_ = false;          // the refused load has ended
    std::optional<bool> awaitedVerdict_;   // and the host's verdict, once in
    int hops_ = 0;       // loads made again after such a wait
    bool waitingForNames_ = false;
    bool namesAllowedSinceLoad_ = false;
    bool reloaded_ = false;
    QWebEngineProfile* profile_ = nullptr;
    BlockingInterceptor* interceptor_ = nullptr;
    ReaderPage* page_ = nullptr;
    bool loadResolved_ = false;
    bool finished_ = false;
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
    // The page's own host is judged here, off the GUI thread, before anything loads.
    auto hosts = std::make_shared<WebPageHostChecks>();
    hosts->moveToThread(app->thread());
    if (!hosts->judgeNow(url)) {
        qCWarning(lcWebPageReader).noquote() << "🚫 WebView request refused: " + url.toDisplayString();
        state->finished = true;
        return state;
    }
    auto startSession = [url, timeoutMs, state, hosts] {
        auto* session = new WebViewSession(url, timeoutMs, state, hosts);
        if (readingStopped) {
            session->drop();
            return;
        }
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
    QueuedCall::post(app, std::move(startSession));
    std::unique_lock lock(state->mutex);
    if (!state->done.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return state->finished; })) {
        return nullptr;
    }
    return state;
}

}  // namespace

void WebPageReader::stopAll() {
    readingStopped = true;
    const QList<QPointer<WebViewSession>> sessions = liveSessions();
    for (const QPointer<WebViewSession>& session : sessions) {
        if (session) {
            session->drop();
        }
    }
}

std::optional<WebEngineComponents::PageSnapshot> WebPageReader::read(const QUrl& url, int timeoutMs, int boundMs) {
    if (readingStopped) {
        return std::nullopt;
    }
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
