#pragma once

#include <QHostAddress>
#include <QString>
#include <QUrl>

// Decides whether an automatic fetch may reach a URL: only http and https, and
// (unless EnrichmentSettings allows private hosts) only hosts whose every
// address is public. Loopback, link-local, private-range, shared, multicast and
// unspecified addresses, single-label names and .local/.localhost names are
// refused. Names are resolved here, so call it off the GUI thread.
class PublicHostGuard {
public:
    enum class Verdict { Allowed, BadScheme, PrivateHost, Unresolvable };

    static Verdict check(const QUrl& url);
    // The same without name resolution: literal addresses and name shapes only.
    static Verdict checkWithoutResolving(const QUrl& url);
    static bool isPublicAddress(const QHostAddress& address);
    static QString describe(Verdict verdict);
};
