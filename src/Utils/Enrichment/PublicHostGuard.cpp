/*
 * Decides whether a URL may be fetched automatically, by scheme, host form and address. check()
 * first applies the rules that need no lookup, then resolves the name if required and tests every
 * address it gets. Literal addresses and resolved ones pass through the same isPublicAddress(), as
 * raw bytes in network order. When resolving yields nothing, the verdict is a refusal.
 */
#include "Utils/Enrichment/PublicHostGuard.h"

#include "Platform/Network/NetworkComponents.h"
#include "Platform/Network/NetworkModule.h"
#include "Utils/Enrichment/EnrichmentSettings.h"

#include <arpa/inet.h>

namespace {

bool inRange(quint32 address, quint32 network, int prefix) {
    const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
    return (address & mask) == (network & mask);
}

// Expects the first octet in the highest byte, the form ipv4At() produces and the table is written
// in.
bool isPublicIPv4(quint32 a) {
    static const struct {
        quint32 net;
        int prefix;
    } blocked[] = {
        {0x00000000, 8},   // this network
        {0x0A000000, 8},   // private
        {0x64400000, 10},  // shared address space
        {0x7F000000, 8},   // loopback
        {0xA9FE0000, 16},  // link-local
        {0xAC100000, 12},  // private
        {0xC0000000, 24},  // protocol assignments
        {0xC0A80000, 16},  // private
        {0xC6120000, 15},  // benchmarking
        {0xE0000000, 4},   // multicast
        {0xF0000000, 4},   // reserved and broadcast
    };
    for (const auto& range : blocked) {
        if (inRange(a, range.net, range.prefix)) {
            return false;
        }
    }
    return true;
}

quint32 ipv4At(const QByteArray& bytes, int offset) {
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData()) + offset;
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
}

// Reads 16 bytes without checking; isPublicAddress() tests the size first.
bool isPublicIPv6(const QByteArray& address) {
    const auto* b = reinterpret_cast<const uchar*>(address.constData());
    bool high64Zero = true;
    for (int i = 0; i < 8; ++i) {
        high64Zero = high64Zero && b[i] == 0;
    }
    if (high64Zero) {
        // The unspecified address and IPv4-mapped addresses are judged as
        // IPv4; ::1 is loopback. The rest of ::/64 (IPv4-compatible
        // addresses among them) counts as global.
        const bool mappedOrZero = b[8] == 0 && b[9] == 0
                               && ((b[10] == 0xff && b[11] == 0xff)
                                   || (b[10] == 0 && b[11] == 0 && ipv4At(address, 12) == 0));
        if (mappedOrZero) {
            return isPublicIPv4(ipv4At(address, 12));
        }
        bool loopback = b[15] == 1;
        for (int i = 8; i < 15; ++i) {
            loopback = loopback && b[i] == 0;
        }
        return !loopback;
    }
    // Multicast ff00::/8; link-local fe80::/10, site-local fec0::/10 and the
    // rest of fe00::/9; unique local fc00::/7.
    if (b[0] == 0xff || b[0] == 0xfe || b[0] == 0xfc || b[0] == 0xfd) {
        return false;
    }
    // NAT64 and 6to4 embed IPv4 addresses; judge those by the embedded address.
    if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xff && b[3] == 0x9b) {
        return isPublicIPv4(ipv4At(address, 12));
    }
    if (b[0] == 0x20 && b[1] == 0x02) {
        return isPublicIPv4(ipv4At(address, 2));
    }
    return true;
}

bool hasPrivateName(const QString& host) {
    QString name = host.toLower();
    // A name may be written with a trailing root dot. Without removing it, "printer.local." would
    // miss the suffix test and "localhost." would look like a name with two labels.
    while (name.endsWith(QLatin1Char('.'))) {
        name.chop(1);
    }
    if (name.isEmpty() || !name.contains(QLatin1Char('.'))) {
        return true;
    }
    return name.endsWith(QLatin1String(".local")) || name.endsWith(QLatin1String(".localhost"))
        || name == QLatin1String("localhost");
}

}  // namespace

std::optional<QByteArray> PublicHostGuard::literalAddress(const QString& host) {
    QString text = host;
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        text = text.mid(1, text.size() - 2);
    }
    // QUrl writes IPv4 addresses in every accepted form as dotted quads, and
    // IPv6 addresses in their usual notation.
    const QByteArray ascii = text.toLatin1();
    if (ascii.isEmpty() || text.size() != ascii.size()) {
        return std::nullopt;
    }
    if (ascii.contains(':')) {
        // inet_pton() does not take a zone, so fe80::1%eth0 is parsed as fe80::1.
        const QByteArray withoutZone = ascii.left(ascii.indexOf('%') < 0 ? ascii.size() : ascii.indexOf('%'));
        QByteArray address(16, '\0');
        if (::inet_pton(AF_INET6, withoutZone.constData(), address.data()) == 1) {
            return address;
        }
        return std::nullopt;
    }
    QByteArray address(4, '\0');
    if (::inet_pton(AF_INET, ascii.constData(), address.data()) == 1) {
        return address;
    }
    return std::nullopt;
}

bool PublicHostGuard::isPublicAddress(const QByteArray& address) {
    if (address.size() == 4) {
        return isPublicIPv4(ipv4At(address, 0));
    }
    // An array of any length other than 4 or 16 is not an address and counts as not public.
    return address.size() == 16 && isPublicIPv6(address);
}

PublicHostGuard::Verdict PublicHostGuard::checkWithoutResolving(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return Verdict::BadScheme;
    }
    if (url.host().isEmpty()) {
        return Verdict::Unresolvable;
    }
    // Comes after the scheme and empty-host tests, so those still apply when private hosts are
    // allowed.
    if (EnrichmentSettings::allowsPrivateHosts()) {
        return Verdict::Allowed;
    }
    // Literals must be handled before names: an IPv6 literal contains no dot, so hasPrivateName()
    // would take it for a single label and refuse it.
    if (const auto literal = literalAddress(url.host())) {
        return isPublicAddress(*literal) ? Verdict::Allowed : Verdict::PrivateHost;
    }
    return hasPrivateName(url.host()) ? Verdict::PrivateHost : Verdict::Allowed;
}

bool PublicHostGuard::needsResolving(const QUrl& url) {
    // A configured stand-in answers for name resolution.
    return !EnrichmentSettings::allowsPrivateHosts() && !literalAddress(url.host())
        && !EnrichmentSettings::hostOverride(url.host());
}

PublicHostGuard::Verdict PublicHostGuard::check(const QUrl& url) {
    const Verdict shape = checkWithoutResolving(url);
    if (shape != Verdict::Allowed || !needsResolving(url)) {
        return shape;
    }
    NetworkComponents* network = NetworkModule::components();
    const QList<QByteArray> addresses = network ? network->resolve(url.host()) : QList<QByteArray>();
    // A missing network module ends here too, since it leaves the list empty.
    if (addresses.isEmpty()) {
        return Verdict::Unresolvable;
    }
    // One private address among several is enough to refuse, because the answer does not say which
    // of them a connection would use.
    for (const QByteArray& address : addresses) {
        if (!isPublicAddress(address)) {
            return Verdict::PrivateHost;
        }
    }
    return Verdict::Allowed;
}

QString PublicHostGuard::describe(Verdict verdict) {
    switch (verdict) {
    case Verdict::Allowed: return QStringLiteral("allowed");
    case Verdict::BadScheme: return QStringLiteral("scheme is not http or https");
    case Verdict::PrivateHost: return QStringLiteral("host is not public");
    case Verdict::Unresolvable: return QStringLiteral("host does not resolve");
    }
    return QString();
}
