#pragma once

#include "Platform/Network/HttpExchange.h"

// One blocking HTTP exchange for link enrichment, run in the calling thread
// by the network module with its own network manager and event loop.
// Redirects are followed by hand (http and https only, at most ten hops), and
// every hop passes the public-host guard first. The body is read up to a cap;
// a longer body aborts the transfer. Without the network module nothing is
// sent and the result says so.
class HttpTransfer {
public:
    static constexpr qint64 kDefaultMaxBytes = 16 * 1024 * 1024;
    static constexpr int kMaxRedirects = 10;

    // `timeoutMs` bounds the whole exchange, redirects included.
    static HttpResult perform(const HttpRequest& request, int timeoutMs, qint64 maxBytes = kDefaultMaxBytes);

    // The process is ending: every exchange under way is aborted and every
    // later one fails at once, so no job thread still waits on the network
    // when what it uses goes. Callable from any thread.
    static void stopAll();
    static bool isStopped();
};
