#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Decides whether an automatic fetch may reach a URL: only http and https, and
// (unless EnrichmentSettings allows private hosts) only hosts whose every
// address is public. Loopback, link-local, private-range, shared, multicast and
// unspecified addresses, single-label names and .local/.localhost names are
// refused. Names are resolved here (by the network module), so call it off the
// GUI thread.
class PublicHostGuard {
public:
    enum class Verdict { Allowed, BadScheme, PrivateHost, Unresolvable };

    static Verdict check(const QUrl& url);
    // The same without name resolution: literal addresses and name shapes only.
    static Verdict checkWithoutResolving(const QUrl& url);
    // Whether check() would resolve the URL's host: a name that is neither a
    // literal address nor a configured stand-in, while private hosts are refused.
    static bool needsResolving(const QUrl& url);
    // An address as 4 (IPv4) or 16 (IPv6) bytes in network order; anything
    // else is not public.
    static bool isPublicAddress(const QByteArray& address);
    // A URL's host (as QUrl gives it) read as a literal address, in the form
    // isPublicAddress takes; none for a name. Brackets and an IPv6 zone are
    // allowed.
    static std::optional<QByteArray> literalAddress(const QString& host);
    static QString describe(Verdict verdict);
};
