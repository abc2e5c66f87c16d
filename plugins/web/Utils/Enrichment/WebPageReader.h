#pragma once

#include "Platform/WebEngine/WebEngineComponents.h"

#include <QUrl>
#include <optional>

// Reads one page off-screen for the link preview: a fresh off-the-record
// profile per page that loads no images, media or fonts and no address that
// leaves the public web; the document and the meta script's answer are read
// in an isolated script world, each evaluation bounded in time.
class WebPageReader {
public:
    // Blocks; from any thread. The page lives on the GUI thread.
    static std::optional<WebEngineComponents::PageSnapshot> read(const QUrl& url, int timeoutMs, int boundMs);
    // Drops every page being read and refuses later reads (the process is
    // ending). On the GUI thread.
    static void stopAll();
};
