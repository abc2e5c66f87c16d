#pragma once

#include "Utils/Enrichment/WebpageMetadata.h"

#include <QString>

#include <optional>

namespace enrichtest {

// Reads the page with the off-screen web view from a job thread, as link
// enrichment does, and keeps the GUI thread's loop turning until the call
// returns (the call bounds its own wait, to `timeout` seconds; the page lives
// on the GUI thread, so this loop must outlast the call).
std::optional<WebpageMetadata> fromJobThread(const QString& url, double timeout);

}  // namespace enrichtest
