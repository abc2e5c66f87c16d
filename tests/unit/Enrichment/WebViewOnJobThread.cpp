#include "WebViewOnJobThread.h"

#include "Services/Enrichment/DefaultLinkMediaEnrichment.h"
#include "support/TestEnvironment.h"

#include <QThread>

#include <atomic>

namespace enrichtest {

std::optional<WebpageMetadata> fromJobThread(const QString& url, double timeout) {
    std::optional<WebpageMetadata> result;
    std::atomic<bool> done{false};
    QThread* job = QThread::create([&] {
        result = DefaultLinkMediaEnrichment().webpageMetaViaWebview(url, timeout);
        done = true;
    });
    job->start();
    pelutest::waitUntil([&] { return done.load(); }, std::chrono::minutes(5));
    // Joined even if the five minutes ran out: the job writes `result` and `done` by reference, so
    // this frame must outlive it, and deleting a QThread that still runs aborts the process.
    job->wait();
    delete job;
    return result;
}

}  // namespace enrichtest
