/*
 * Lets tests decide what enrichment answers and when. Each blocking method first builds a Call,
 * which logs the name, counts itself as in flight and waits at a gate; the answer is then taken
 * from what the test set, and the Call's end lowers the count. One mutex guards the gate, the
 * counters and the log. The answer tables lie outside it, so fill them before calls can run.
 */
#pragma once

#include "Services/Enrichment/LinkMediaEnrichment.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace storefilestest {

// Link and media enrichment that answers from tables and can hold every call
// until the test lets it go, counting how many calls run at once.
class FakeLinkMediaEnrichment : public LinkMediaEnrichment {
public:
    // Held calls wait until released (one per release) or until opened.
    void holdCalls() {
        // Calls already past the gate run on. Releases not yet used are kept and let later calls
        // through.
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void releaseOne() {
        std::lock_guard lock(m_mutex);
        ++m_releases;
        // Wakes all waiters, but each rechecks under the lock: the first takes the release and the
        // rest wait on.
        m_changed.notify_all();
    }
    void openAll() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    int inFlight() const {
        std::lock_guard lock(m_mutex);
        return m_inFlight;
    }
    int mostInFlight() const {
        std::lock_guard lock(m_mutex);
        return m_mostInFlight;
    }
    // Every blocking call in the order it started ("video:<path>", "http:<url>", "web:<url>").
    QStringList calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    std::function<VideoThumbnailResult(const QString&)> videoResult = [](const QString&) {
        return VideoThumbnailResult{};
    };
    QHash<QString, WebpageMetadata> httpPages;
    QHash<QString, WebpageMetadata> webViewPages;

    bool canGenerateThumbnail(const QString& filePath) const override {
        // Goes by the name alone, so a folder called "movies.mp4" passes too.
        return filePath.endsWith(QLatin1String(".mp4"));
    }

    VideoThumbnailResult makeThumbnail(const QString& filePath) override {
        // Has to be a named local: it lives until the answer is made, whereas a temporary would
        // leave the count at once.
        Call call(*this, QStringLiteral("video:") + filePath);
        return videoResult(filePath);
    }

    std::optional<WebpageMetadata> webpageMetaViaURLSession(const QString& url) override {
        Call call(*this, QStringLiteral("http:") + url);
        const auto found = httpPages.constFind(url);
        return found == httpPages.cend() ? std::nullopt : std::optional<WebpageMetadata>(*found);
    }

    std::optional<WebpageMetadata> webpageMetaViaWebview(const QString& url, double timeoutSeconds) override {
        lastWebViewTimeout = timeoutSeconds;
        Call call(*this, QStringLiteral("web:") + url);
        const auto found = webViewPages.constFind(url);
        return found == webViewPages.cend() ? std::nullopt : std::optional<WebpageMetadata>(*found);
    }

    double lastWebViewTimeout = 0;

private:
    // One blocking call: counted while it runs, held while the fake is closed.
    class Call {
    public:
        Call(FakeLinkMediaEnrichment& fake, const QString& name) : m_fake(fake) {
            std::unique_lock lock(m_fake.m_mutex);
            m_fake.m_calls.append(name);
            // Counted before the wait, so held calls are in flight as well.
            ++m_fake.m_inFlight;
            m_fake.m_mostInFlight = std::max(m_fake.m_mostInFlight, m_fake.m_inFlight);
            // After 20 seconds a held call goes on by itself, so a forgotten release cannot block
            // its thread for good.
            m_fake.m_changed.wait_for(lock, std::chrono::seconds(20),
                                      [&] { return m_fake.m_open || m_fake.m_releases > 0; });
            // An open gate uses up no release. A call that timed out finds none left, and the
            // check keeps the count from going below 0.
            if (!m_fake.m_open && m_fake.m_releases > 0) --m_fake.m_releases;
        }
        ~Call() {
            std::lock_guard lock(m_fake.m_mutex);
            --m_fake.m_inFlight;
        }

    private:
        FakeLinkMediaEnrichment& m_fake;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    int m_releases = 0;
    int m_inFlight = 0;
    int m_mostInFlight = 0;
    QStringList m_calls;
};

}  // namespace storefilestest
