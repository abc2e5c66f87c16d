#pragma once

#include "Utils/Enrichment/WebpageMetadata.h"

#include <QString>
#include <optional>

// Preview data from an off-screen web page: the page's own scripts run, then
// the title and preview-image address are read in an isolated script world and
// the image and favicon are downloaded. Links that are images are answered
// with the image alone. Called from a background thread; the page lives on the
// GUI thread (each call its own off-the-record profile), and the wait for it
// is bounded. The page itself is read by the web engine module, loaded on the
// first call.
class WebPageMetadataFetcher {
public:
    static constexpr int kScriptTimeoutMs = 5'000;
    static constexpr int kProbeTimeoutMs = 8'000;
    static constexpr qint64 kMaxDocumentBytes = 2'097'152;

    // Blocks. None when the text is no URL, the host is refused, or the page
    // could not be worked on at all; otherwise a value, possibly empty.
    static std::optional<WebpageMetadata> getWebpageMetaViaWebview(const QString& url, double timeoutSeconds);

    // Sets what the web engine needs before the application object exists:
    // no sandbox when running as root, software rendering. Loads nothing.
    static void prepareProcess();

    static const char* userAgent();
    // The script that reads the title and image address (a JSON text).
    static QString metaScript();
};
