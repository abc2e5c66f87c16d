#pragma once

#include "Platform/Network/HttpExchange.h"

// HttpTransfer's exchange with Qt Network: a network manager and an event
// loop of its own on the calling thread, redirects followed by hand, each hop
// through the public-host guard, the body read up to a cap.
class GuardedHttpTransfer {
public:
    static HttpResult perform(const HttpRequest& request, int timeoutMs, qint64 maxBytes);
};
