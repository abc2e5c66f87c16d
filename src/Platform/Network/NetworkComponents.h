#pragma once

#include "Platform/Network/HttpExchange.h"

#include <QtPlugin>

#include <functional>

class QObject;

// What Qt Network does for us. It lives in a module of its own that is loaded
// on first use (see NetworkModule), so a process that never fetches anything
// never maps the network library and what it drags in (proxy discovery,
// Kerberos, the resolver library).
class NetworkComponents {
public:
    virtual ~NetworkComponents() = default;

    // One blocking exchange on the calling thread, for link enrichment (see
    // HttpTransfer::perform): every hop passes the public-host guard first.
    virtual HttpResult transfer(const HttpRequest& request, int timeoutMs, qint64 maxBytes) = 0;

    // The addresses a host name resolves to, each 4 (IPv4) or 16 (IPv6) bytes
    // in network order; empty when it does not resolve. Blocks.
    virtual QList<QByteArray> resolve(const QString& hostName) = 0;

    // A GET on the calling thread's event loop, for the updater. Follows at
    // most `maxRedirects` redirects, none from https to plain http; a stall of
    // `stallTimeoutMs` or a body over `maxBytes` ends it. The result is
    // completed only when the transfer ended without any error (an error
    // status is one). `done` runs once, on the calling thread, unless
    // `context` is destroyed first, which abandons the transfer.
    virtual void get(const HttpRequest& request, int stallTimeoutMs, qint64 maxBytes, int maxRedirects,
                     QObject* context, std::function<void(const HttpResult&)> done) = 0;
};

#define PeluNetworkComponents_iid "com.bramblewick.pelu.NetworkComponents/1"
Q_DECLARE_INTERFACE(NetworkComponents, PeluNetworkComponents_iid)
