#include "Utils/Enrichment/WebPageHostChecks.h"

#include "Utils/Enrichment/PublicHostGuard.h"
#include "Base/Logging.h"
#include "Base/QueuedCall.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>

PELU_LOGGING_CATEGORY(lcWebPageHosts, "webview-meta-extractor")

namespace {

// Name look-ups of the pages' checks, apart from every other job: a slow
// resolver never holds up a link fetch, nor a fetch a page's check.
QThreadPool& checkThreads() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool();
        created->setMaxThreadCount(4);
        created->setExpiryTimeout(10'000);
        return created;
    }();
    return *pool;
}

// Only the host matters to the guard once the scheme passed.
QUrl hostOnly(const QString& host) {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    return url;
}

}  // namespace

WebPageHostChecks::WebPageHostChecks(QObject* parent) : QObject(parent) {}

WebPageHostChecks::Answer WebPageHostChecks::answerWithoutResolving(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about")) {
        return Answer::allowed;
    }
    if (PublicHostGuard::checkWithoutResolving(url) != PublicHostGuard::Verdict::Allowed) {
        return Answer::refused;
    }
    // Whatever check() lets through without resolving: a public literal
    // address, a configured stand-in, or every host when private ones are allowed.
    if (PublicHostGuard::needsResolving(url)) {
        return Answer::notYetKnown;
    }
    return Answer::allowed;
}

WebPageHostChecks::Answer WebPageHostChecks::answer(const QUrl& url) {
    const Answer shape = answerWithoutResolving(url);
    if (shape != Answer::notYetKnown) {
        return shape;
    }
    const QString host = url.host().toLower();
    {
        QMutexLocker lock(&mutex_);
        const auto found = verdicts_.constFind(host);
        if (found != verdicts_.constEnd()) {
            if (!found->has_value()) {
                return Answer::notYetKnown;
            }
            return **found ? Answer::allowed : Answer::refused;
        }
        verdicts_.insert(host, std::nullopt);
    }
    QPointer<WebPageHostChecks> self(this);
    checkThreads().start([self, host] {
        const PublicHostGuard::Verdict verdict = PublicHostGuard::check(hostOnly(host));
        const bool allowed = verdict == PublicHostGuard::Verdict::Allowed;
        if (!allowed) {
            qCWarning(lcWebPageHosts).noquote() << "🚫 WebView host refused: " + host + " ("
                                                      + PublicHostGuard::describe(verdict) + ")";
        }
        // The checks may be gone by now; the pointer is only read on their thread.
        QueuedCall::post(QCoreApplication::instance(), [self, host, allowed] {
            if (self) {
                self->record(host, allowed);
            }
        });
    });
    return Answer::notYetKnown;
}

bool WebPageHostChecks::judgeNow(const QUrl& url) {
    const Answer shape = answerWithoutResolving(url);
    if (shape != Answer::notYetKnown) {
        return shape == Answer::allowed;
    }
    const bool allowed = PublicHostGuard::check(url) == PublicHostGuard::Verdict::Allowed;
    QMutexLocker lock(&mutex_);
    verdicts_.insert(url.host().toLower(), allowed);
    return allowed;
}

int WebPageHostChecks::pendingCount() const {
    QMutexLocker lock(&mutex_);
    int count = 0;
    for (const auto& verdict : verdicts_) {
        count += verdict.has_value() ? 0 : 1;
    }
    return count;
}

void WebPageHostChecks::record(const QString& host, bool allowed) {
    {
        QMutexLocker lock(&mutex_);
        verdicts_.insert(host, allowed);
    }
    Q_EMIT judged(host, allowed);
}
