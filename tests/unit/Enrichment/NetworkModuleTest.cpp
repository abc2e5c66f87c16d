// The network module's side of link enrichment: the public-host guard judges
// literal addresses on its own and named hosts by what the module resolves;
// a module that cannot be had makes fetches fail cleanly.
#include "Platform/Network/NetworkComponents.h"
#include "Platform/Network/NetworkModule.h"
#include "Platform/Network/NetworkProvider.h"
#include "Services/App/UpdaterController.h"
#include "Utils/Enrichment/EnrichmentSettings.h"
#include "Utils/Enrichment/HttpTransfer.h"
#include "Utils/Enrichment/PublicHostGuard.h"
#include "Utils/Enrichment/Request.h"
#include "support/TestEnvironment.h"
#include "unit/Shell/ShellTestSupport.h"

#include <QHash>
#include <QHostAddress>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using Verdict = PublicHostGuard::Verdict;

// How addresses were judged with Qt Network's address classes, which the
// guard no longer uses.
bool publicByNetworkLibrary(const QHostAddress& address) {
    auto publicV4 = [](quint32 a) {
        const std::pair<quint32, int> blocked[] = {
            {0x00000000, 8},  {0x0A000000, 8},  {0x64400000, 10}, {0x7F000000, 8},
            {0xA9FE0000, 16}, {0xAC100000, 12}, {0xC0000000, 24}, {0xC0A80000, 16},
            {0xC6120000, 15}, {0xE0000000, 4},  {0xF0000000, 4},
        };
        for (const auto& [net, prefix] : blocked) {
            // For 0x64400000 with prefix 10 the mask is 0xFFC00000: 0x647FFFFF still falls in the
            // range, 0x64800000 is the first address past it. Prefixes here run from 4 to 24,
            // which keeps the shift below 32, where it would be undefined.
            const quint32 mask = ~quint32(0) << (32 - prefix);
            if ((a & mask) == (net & mask)) {
                return false;
            }
        }
        return true;
    };
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        return publicV4(v4);
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol || address.isLoopback() || address.isLinkLocal()
        || address.isSiteLocal() || address.isUniqueLocalUnicast() || address.isMulticast() || address.isNull()
        || address == QHostAddress(QHostAddress::AnyIPv6)) {
        return false;
    }
    const Q_IPV6ADDR raw = address.toIPv6Address();
    // Addresses starting with 64:ff9b carry an IPv4 target in their last four bytes, and that
    // target decides.
    if (raw[0] == 0x00 && raw[1] == 0x64 && raw[2] == 0xff && raw[3] == 0x9b) {
        return publicV4(quint32(raw[12]) << 24 | quint32(raw[13]) << 16 | quint32(raw[14]) << 8 | raw[15]);
    }
    if (raw[0] == 0x20 && raw[1] == 0x02) {
        return publicV4(quint32(raw[2]) << 24 | quint32(raw[3]) << 16 | quint32(raw[4]) << 8 | raw[5]);
    }
    return address.isGlobal();
}

QString v4Text(quint32 a) { return QHostAddress(a).toString(); }

// Adds the brackets that a URL needs around an IPv6 host, so that its colons are not taken for a
// port.
QString v6Text(const QByteArray& bytes) {
    Q_IPV6ADDR raw;
    std::memcpy(raw.c, bytes.constData(), 16);
    return QLatin1Char('[') + QHostAddress(raw).toString() + QLatin1Char(']');
}

// Hosts as they are written in links: every blocked range's edges, the
// special IPv6 prefixes, a sweep of other addresses, and text that only looks
// like an address.
QStringList sampleHosts() {
    // Several of these are other spellings of loopback: 2130706433 is 0x7F000001, thus 127.0.0.1.
    // Others, such as 1.2.3.4.5, are names despite their look. Both sides must agree on which is
    // which.
    QStringList hosts = {
        QStringLiteral("127.0.0.1"),        QStringLiteral("0x7f.1"),          QStringLiteral("2130706433"),
        QStringLiteral("0177.0.0.1"),       QStringLiteral("127.1"),           QStringLiteral("127.0.0.1."),
        QStringLiteral("1.2.3.4.5"),        QStringLiteral("08.0.0.1"),        QStringLiteral("127.0.0.256"),
        QStringLiteral("[::]"),             QStringLiteral("[::1]"),           QStringLiteral("[::2]"),
        QStringLiteral("[::8.8.8.8]"),      QStringLiteral("[::ffff:8.8.8.8]"), QStringLiteral("[::ffff:0.0.0.0]"),
        QStringLiteral("[::ffff:0:8.8.8.8]"), QStringLiteral("[fe80::1%25eth0]"), QStringLiteral("[2606:4700::1%25lo]"),
        QStringLiteral("[::1:0:0:1]"),      QStringLiteral("[0:0:0:1::1]"),    QStringLiteral("example.com"),
    };
    const quint32 edges[] = {0x00000000, 0x0A000000, 0x64400000, 0x7F000000, 0xA9FE0000, 0xAC100000,
                             0xC0000000, 0xC0A80000, 0xC6120000, 0xE0000000, 0xF0000000};
    for (quint32 net : edges) {
        // The offsets hit the borders of the different range sizes: -1 is the last address before
        // a range, 0xFFFF the last one in a /16, and 0x10000, 0x100000, 0x400000 and 0x1000000 the
        // first past a /16, /12, /10 and /8.
        for (qint64 offset : {-1LL, 0LL, 1LL, 0xFFFFLL, 0x10000LL, 0x100000LL, 0x400000LL, 0x1000000LL}) {
            hosts.append(v4Text(quint32(qint64(net) + offset)));
        }
    }
    hosts.append(v4Text(0xFFFFFFFF));
    // The fixed seed gives the same hosts in every run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    for (int i = 0; i < 4000; ++i) {
        hosts.append(v4Text(random.generate()));
    }
    const QList<QByteArray> prefixes = {
        QByteArray(14, '\0'), QByteArray::fromHex("00000000000000000000ffff"), QByteArray::fromHex("0064ff9b"),
        QByteArray::fromHex("2002"), QByteArray::fromHex("fe80"), QByteArray::fromHex("febf"),
        QByteArray::fromHex("fec0"), QByteArray::fromHex("fe00"), QByteArray::fromHex("ff02"),
        QByteArray::fromHex("fc00"), QByteArray::fromHex("fd12"), QByteArray::fromHex("20010db8"),
        QByteArray::fromHex("2606"), QByteArray::fromHex("0100"), QByteArray::fromHex("0000000000000000"),
    };
    for (const QByteArray& prefix : prefixes) {
        for (int i = 0; i < 300; ++i) {
            QByteArray bytes(16, '\0');
            for (int b = 0; b < 16; ++b) {
                bytes[b] = char(random.bounded(256));
            }
            // Some keep a short random tail only, to reach ::1-like and embedded forms.
            if (i % 3 == 0) {
                bytes.fill('\0', 12);
            }
            bytes.replace(0, prefix.size(), prefix.left(16));
            hosts.append(v6Text(bytes));
        }
    }
    return hosts;
}

TEST(PublicHostGuard, JudgesLiteralAddressesAsTheNetworkLibraryDid) {
    EnrichmentSettings::setAllowsPrivateHosts(false);
    for (const QString& written : sampleHosts()) {
        const QUrl url(QStringLiteral("https://") + written + QStringLiteral("/"));
        ASSERT_TRUE(url.isValid()) << written.toStdString();
        QHostAddress reference;
        // The host is taken from the parsed URL, not from the text as written, because that is
        // what the guard sees. Whether Qt accepts it as an address defines what counts as a
        // literal.
        const bool isLiteral = reference.setAddress(url.host());
        const auto literal = PublicHostGuard::literalAddress(url.host());
        // Has to stop the test on a mismatch, since the literal is dereferenced below.
        ASSERT_EQ(literal.has_value(), isLiteral) << written.toStdString();
        if (isLiteral) {
            EXPECT_EQ(PublicHostGuard::isPublicAddress(*literal), publicByNetworkLibrary(reference))
                << written.toStdString() << " = " << url.host().toStdString();
            EXPECT_EQ(PublicHostGuard::checkWithoutResolving(url),
                      publicByNetworkLibrary(reference) ? Verdict::Allowed : Verdict::PrivateHost)
                << written.toStdString();
        }
    }
    // An address has 4 or 16 bytes. Any other length, here 0 and 5, must count as not public.
    EXPECT_FALSE(PublicHostGuard::isPublicAddress(QByteArray()));
    EXPECT_FALSE(PublicHostGuard::isPublicAddress(QByteArray(5, '\x08')));
}

// A resolver with fixed answers, standing in for the module.
class FixedResolver : public QObject, public NetworkComponents {
    Q_OBJECT
    Q_INTERFACES(NetworkComponents)
public:
    // A name without an entry gives an empty list, which is how a failed lookup appears to the
    // guard.
    QHash<QString, QList<QByteArray>> answers;
    // Records every lookup in order, so a test can also prove that none took place.
    QStringList asked;

    HttpResult transfer(const HttpRequest&, int, qint64) override { return {}; }
    QList<QByteArray> resolve(const QString& hostName) override {
        asked.append(hostName);
        return answers.value(hostName);
    }
    // Never calls the callback, so this resolver does not suit code that waits for a reply.
    void get(const HttpRequest&, int, qint64, int, QObject*, std::function<void(const HttpResult&)>) override {}
};

class WithNetworkModule : public ::testing::Test {
protected:
    // Keeps the provider in use before the test replaces it. The cast goes from the interface
    // across to the QObject, the type that setProvider takes.
    void SetUp() override {
        real_ = dynamic_cast<QObject*>(NetworkModule::components());
        EnrichmentSettings::setAllowsPrivateHosts(false);
        EnrichmentSettings::clearHostOverrides();
    }
    void TearDown() override {
        // The tests install objects from their own stack, so the earlier provider has to be put
        // back before other code uses the module.
        NetworkModule::setProvider(real_);
        EnrichmentSettings::clearHostOverrides();
    }
    QObject* real_ = nullptr;
};

TEST_F(WithNetworkModule, NamesAreJudgedByEveryAddressTheyResolveTo) {
    FixedResolver resolver;
    const QByteArray publicV4 = QByteArray::fromHex("5db8d822");
    const QByteArray publicV6 = QByteArray::fromHex("26064700000000000000000000001111");
    resolver.answers = {
        {QStringLiteral("site.example"), {publicV4, publicV6}},
        {QStringLiteral("rebound.example"), {publicV4, QByteArray::fromHex("0a000001")}},
        {QStringLiteral("mapped.example"), {QByteArray::fromHex("00000000000000000000ffff7f000001")}},
        {QStringLiteral("odd.example"), {QByteArray()}},
    };
    NetworkModule::setProvider(&resolver);
    const std::pair<const char*, Verdict> cases[] = {
        {"https://site.example/page", Verdict::Allowed},
        {"https://rebound.example/", Verdict::PrivateHost},
        {"https://mapped.example/", Verdict::PrivateHost},
        {"https://odd.example/", Verdict::PrivateHost},
        {"https://nowhere.example/", Verdict::Unresolvable},
    };
    for (const auto& [url, verdict] : cases) {
        EXPECT_EQ(PublicHostGuard::check(QUrl(QString::fromLatin1(url))), verdict) << url;
    }
    // Literal addresses and stand-ins are never looked up.
    EnrichmentSettings::setHostOverride(QStringLiteral("served.example"), QStringLiteral("127.0.0.1"), 8080);
    EXPECT_EQ(PublicHostGuard::check(QUrl(QStringLiteral("https://served.example/"))), Verdict::Allowed);
    EXPECT_EQ(PublicHostGuard::check(QUrl(QStringLiteral("https://93.184.216.34/"))), Verdict::Allowed);
    // Five lookups for the five rows of the table, so the two checks after it asked nothing.
    EXPECT_EQ(resolver.asked.size(), 5);
}

TEST_F(WithNetworkModule, TheModuleGivesAddressesInNetworkOrder) {
    NetworkProvider provider;
    // The length tells the family: four bytes for IPv4, sixteen for IPv6, the highest byte first.
    // Numeric text needs no name server, so the test runs offline.
    EXPECT_EQ(provider.resolve(QStringLiteral("127.0.0.1")), QList<QByteArray>{QByteArray::fromHex("7f000001")});
    EXPECT_EQ(provider.resolve(QStringLiteral("::1")),
              QList<QByteArray>{QByteArray::fromHex("00000000000000000000000000000001")});
}

TEST_F(WithNetworkModule, WithoutItFetchesFailAndNamedHostsAreRefused) {
    // An object that does not offer the interface stands for a module that failed.
    QObject nothing;
    NetworkModule::setProvider(&nothing);
    // Must exist before the first fetch, or the critical message would be missed.
    LogCapture log;

    // Uses a public literal address, which the guard accepts without a lookup. The failure can
    // therefore only come from the missing module.
    const HttpResult result = HttpTransfer::perform(HttpRequest(QUrl(QStringLiteral("https://93.184.216.34/"))), 1000);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.error, QStringLiteral("the network module is not available"));
    EXPECT_FALSE(Request::fetchHTML(QStringLiteral("https://93.184.216.34/")));
    EXPECT_FALSE(Request::fetchImage(QStringLiteral("https://93.184.216.34/a.png"), std::nullopt));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("the network module is not available")));

    // A name cannot be judged without a resolver and is refused, while literal addresses still get
    // their proper verdict, public or private.
    EXPECT_EQ(PublicHostGuard::check(QUrl(QStringLiteral("https://example.com/"))), Verdict::Unresolvable);
    EXPECT_EQ(PublicHostGuard::check(QUrl(QStringLiteral("https://93.184.216.34/"))), Verdict::Allowed);
    EXPECT_EQ(PublicHostGuard::check(QUrl(QStringLiteral("https://10.0.0.1/"))), Verdict::PrivateHost);

    // The updater says it failed, and the user is told so.
    UpdaterController updater(QUrl(QStringLiteral("https://updates.example.org/appcast.xml")), QByteArray(32, '\x11'));
    QString title;
    // Takes the place of the message box, so the test can read the title and is not held up by a
    // dialog.
    updater.alertPresenter = [&](const QString& t, const QString&, QMessageBox::Icon) { title = t; };
    QList<UpdaterController::Outcome> outcomes;
    QObject::connect(&updater, &UpdaterController::checkFinished,
                     [&](UpdaterController::Outcome outcome, const QString&) { outcomes.append(outcome); });
    updater.checkForUpdates();
    // Waits for the outcome to arrive and stops the test if it does not, since the next line reads
    // the first entry.
    ASSERT_TRUE(pelutest::waitUntil([&] { return outcomes.size() == 1; }));
    EXPECT_EQ(outcomes[0], UpdaterController::Outcome::failed);
    EXPECT_EQ(title, QStringLiteral("Check for Updates Failed"));
    // A later check tries again.
    updater.checkForUpdates();
    // A second outcome shows that the failed check was closed properly and does not block the next
    // as if still running.
    EXPECT_TRUE(pelutest::waitUntil([&] { return outcomes.size() == 2; }));
}

}  // namespace

#include "NetworkModuleTest.moc"
