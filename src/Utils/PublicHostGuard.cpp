/*
 * Sorts a URL into allowed, wrong scheme, private host or unresolvable. check() first runs the
 * cheap tests of scheme, literal address and name shape; only a name that passes them goes on to a
 * blocking lookup. Both levels share isPublicAddress(), which judges IPv4 carried inside IPv6 by
 * the IPv4 range table. The setting that allows private hosts lifts the address and name tests,
 * but not the scheme test.
 */
#include "Utils/PublicHostGuard.h"

#include "Utils/EnrichmentSettings.h"

#include <QHostInfo>

namespace {

bool inRange(quint32 address, quint32 network, int prefix) {
    const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
    return (address & mask) == (network & mask);
}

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

bool hasPrivateName(const QString& host) {
    QString name = host.toLower();
    // A trailing dot only marks a fully qualified name, so "printer.local." has to be judged like
    // "printer.local".
    while (name.endsWith(QLatin1Char('.'))) {
        name.chop(1);
    }
    if (name.isEmpty() || !name.contains(QLatin1Char('.'))) {
        return true;
    }
    return name.endsWith(QLatin1String(".local")) || name.endsWith(QLatin1String(".localhost"))
        || name == QLatin1String("localhost");
}

bool literalAddress(const QString& host, QHostAddress* out) {
    QString text = host;
    // URLs write IPv6 literals in brackets, as in [::1], which setAddress() does not parse.
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        text = text.mid(1, text.size() - 2);
    }
    return out->setAddress(text);
}

}  // namespace

bool PublicHostGuard::isPublicAddress(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);  // also unwraps IPv4-mapped IPv6
    if (isV4) {
        return isPublicIPv4(v4);
    }
    // An address that is neither IPv4 nor IPv6, such as a default-constructed one, counts as not
    // public.
    if (address.protocol() != QAbstractSocket::IPv6Protocol) {
        return false;
    }
    if (address.isLoopback() || address.isLinkLocal() || address.isSiteLocal()
        || address.isUniqueLocalUnicast() || address.isMulticast() || address.isNull()
        || address == QHostAddress(QHostAddress::AnyIPv6)) {
        return false;
    }
    const Q_IPV6ADDR raw = address.toIPv6Address();
    // NAT64 and 6to4 embed IPv4 addresses; judge those by the embedded address.
    if (raw[0] == 0x00 && raw[1] == 0x64 && raw[2] == 0xff && raw[3] == 0x9b) {
        return isPublicIPv4(quint32(raw[12]) << 24 | quint32(raw[13]) << 16 | quint32(raw[14]) << 8 | raw[15]);
    }
    if (raw[0] == 0x20 && raw[1] == 0x02) {
        return isPublicIPv4(quint32(raw[2]) << 24 | quint32(raw[3]) << 16 | quint32(raw[4]) << 8 | raw[5]);
    }
    return address.isGlobal();
}

PublicHostGuard::Verdict PublicHostGuard::checkWithoutResolving(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return Verdict::BadScheme;
    }
    if (url.host().isEmpty()) {
        return Verdict::Unresolvable;
    }
    if (EnrichmentSettings::allowsPrivateHosts()) {
        return Verdict::Allowed;
    }
    QHostAddress literal;
    if (literalAddress(url.host(), &literal)) {
        return isPublicAddress(literal) ? Verdict::Allowed : Verdict::PrivateHost;
    }
    return hasPrivateName(url.host()) ? Verdict::PrivateHost : Verdict::Allowed;
}

PublicHostGuard::Verdict PublicHostGuard::check(const QUrl& url) {
    const Verdict shape = checkWithoutResolving(url);
    if (shape != Verdict::Allowed || EnrichmentSettings::allowsPrivateHosts()) {
        return shape;
    }
    QHostAddress literal;
    // checkWithoutResolving() has already judged a literal, so it needs no lookup.
    if (literalAddress(url.host(), &literal)) {
        return Verdict::Allowed;
    }
    if (EnrichmentSettings::hostOverride(url.host())) {
        return Verdict::Allowed;  // a configured stand-in for name resolution
    }
    const QHostInfo info = QHostInfo::fromName(url.host());
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        return Verdict::Unresolvable;
    }
    // One non-public address refuses the host, since a connection may pick any of them.
    for (const QHostAddress& address : info.addresses()) {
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
