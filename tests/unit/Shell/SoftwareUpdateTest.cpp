/*
 * Tests the update path from configuration to a verified file on disk. A feed address and public
 * key are first judged usable or not, and a usable pair gives the service an updater controller.
 * The controller's static steps are then tested alone: parsing the feed, choosing an item,
 * verifying a signature and naming the download. The last test runs them together against loopback
 * servers, with a fresh key pair signing the archive. Alerts go to replaceable presenters, so the
 * tests record their text instead of opening dialogs.
 */
#include "Services/App/SoftwareUpdateService.h"
#include "Services/App/UpdaterController.h"
#include "ShellTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/LoopbackHttpServer.h"
#include "Utils/Localization/L10n.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sodium.h>

namespace {

// Builds a key of the right shape: 32 bytes, the size of an Ed25519 public key, in Base64. The
// tests that use it verify no signature, so it needs no matching secret key.
QString validKey() {
    return QString::fromLatin1(QByteArray(32, '\x11').toBase64());
}

struct ConfigCase {
    const char* feed;
    QString key;
    bool usable;
};

// An update archive signed with a fresh key pair.
struct SignedUpdate {
    QByteArray update = "the update archive";
    QByteArray signature;
    QByteArray key;
    bool ready = false;

    // Leaves ready false when libsodium cannot start, and the tests assert on ready before they
    // use the other fields. sodium_init returns 1 when it has already run, so only a negative
    // result is a failure.
    SignedUpdate() {
        if (sodium_init() < 0) {
            return;
        }
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(publicKey, secretKey);
        // The buffer must have its full size of 64 bytes before the call, because libsodium writes
        // straight into it and does not grow it.
        signature = QByteArray(crypto_sign_BYTES, '\0');
        // The null argument skips the length output, which is not needed because an Ed25519
        // signature has a fixed length.
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(update.constData()), update.size(), secretKey);
        // The size is passed explicitly because a key is binary and may contain a zero byte, where
        // a plain C string would end.
        key = QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey);
        ready = true;
    }
};

TEST(SoftwareUpdate, ConfigurationRules) {
    const QString key = validKey();
    // The second row shows that white space around either value is ignored. The rejected rows
    // cover a scheme other than https, a missing host, build placeholders that were never filled
    // in, empty values and keys that are not in the required form.
    const ConfigCase cases[] = {
        {"https://updates.example.org/appcast.xml", key, true},
        {"  https://updates.example.org/appcast.xml\n", QStringLiteral("\t") + key + QStringLiteral("\n"), true},
        {"http://updates.example.org/appcast.xml", key, false},
        {"https:///appcast.xml", key, false},
        {"https://updates.example.org/$(FEED)", key, false},
        {"", key, false},
        {"https://updates.example.org/appcast.xml", QString(), false},
        {"https://updates.example.org/appcast.xml", QStringLiteral("$(PUBLIC_KEY)"), false},
        {"https://updates.example.org/appcast.xml", QStringLiteral("paste_public_key_from_generate_keys"), false},
        // Not an Ed25519 key: the signature check could never pass.
        {"https://updates.example.org/appcast.xml", QStringLiteral("c2hvcnQ="), false},
    };
    for (const ConfigCase& c : cases) {
        // The row's feed and key are printed on failure, since the loop gives every row the same
        // source line.
        EXPECT_EQ(SoftwareUpdateService::configuration(QString::fromLatin1(c.feed), c.key).isUsable, c.usable)
            << c.feed << " / " << c.key.toStdString();
    }
}

TEST(SoftwareUpdate, WithoutConfigurationTheCheckSaysUpdatesAreOffInThisBuild) {
    // Must exist before the service, because the warning is expected right after construction,
    // before any check is requested.
    LogCapture log;
    SoftwareUpdateService service{QString(), QString()};
    EXPECT_EQ(service.updaterController(), nullptr);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("软件更新已停用")));
    QString title;
    QString message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Replaces the message box with a recorder, so the test does not wait for someone to close a
    // dialog.
    service.alertPresenter = [&](const QString& t, const QString& m, QMessageBox::Icon i) {
        title = t;
        message = m;
        icon = i;
    };
    service.checkForUpdates();
    // The alert may arrive after checkForUpdates() returns, so the test waits until a title has
    // been recorded.
    ASSERT_TRUE(pelutest::waitUntil([&] { return !title.isEmpty(); }));
    // Not a failure to try again later: this build has no update feed.
    EXPECT_EQ(title, QStringLiteral("Updates Are Off"));
    EXPECT_EQ(message, QStringLiteral("This build of Pelu does not check for updates. Install new versions the way "
                                      "you installed this one."));
    EXPECT_EQ(icon, QMessageBox::Information);
}

TEST(SoftwareUpdate, AUsableConfigurationStartsTheUpdater) {
    SoftwareUpdateService service(QStringLiteral("https://updates.example.org/appcast.xml"), validKey());
    EXPECT_NE(service.updaterController(), nullptr);
}

TEST(UpdaterController, PicksTheNewestSignedHttpsItemAboveTheRunningVersion) {
    // 64 bytes is the length of an Ed25519 signature. The content does not matter here: choosing
    // an item sees neither the archive nor the public key, so it cannot verify anything.
    const QByteArray signature = QByteArray(64, 'S').toBase64();
    // Each raw string stops inside an open attribute quote, the signature is joined in, and the
    // next raw string starts with the closing quote.
    const QByteArray xml = R"(<?xml version="1.0"?>
<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle" version="2.0"><channel>
 <item><title>Old</title><enclosure url="https://example.org/pelu-0.9.tar.gz" sparkle:version="0.9" sparkle:edSignature=")" +
                           signature + R"(" length="10"/></item>
 <item><title>Plain http</title><enclosure url="http://example.org/pelu-9.tar.gz" sparkle:version="9.0" sparkle:edSignature=")" +
                           signature + R"("/></item>
 <item><title>Unsigned</title><enclosure url="https://example.org/pelu-8.tar.gz" sparkle:version="8.0"/></item>
 <item><title>New</title><sparkle:version>2.1</sparkle:version><enclosure url="https://example.org/pelu-2.1.tar.gz" sparkle:edSignature=")" +
                           signature + R"(" length="5"/></item>
 <item><title>Newer</title><enclosure url="https://example.org/pelu-2.3.tar.gz" sparkle:version="2.3" sparkle:shortVersionString="2.3 beta" sparkle:edSignature=")" +
                           signature + R"("/></item>
</channel></rss>)";
    const auto items = UpdaterController::parseAppcast(xml);
    // Parsing keeps all five items, including the unsigned one and the plain http one. They are
    // ruled out later, in newestApplicable().
    ASSERT_EQ(items.size(), 5);
    // This item gives its version in a child element instead of an attribute of the enclosure, and
    // both forms must be read.
    EXPECT_EQ(items[3].version, QStringLiteral("2.1"));
    // Against 1.0.0, version 0.9 is too old, 9.0 is served over plain http and 8.0 has no
    // signature. That leaves 2.1 and 2.3, and the higher one wins although two unusable items
    // carry larger numbers.
    const auto best = UpdaterController::newestApplicable(items, QStringLiteral("1.0.0"));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->title, QStringLiteral("Newer"));
    EXPECT_EQ(best->shortVersion, QStringLiteral("2.3 beta"));
    // With 3.0 running, 2.3 is too old, and 8.0 and 9.0 stay ruled out, so there is no result.
    EXPECT_FALSE(UpdaterController::newestApplicable(items, QStringLiteral("3.0")));
    // Malformed XML gives an empty list.
    EXPECT_TRUE(UpdaterController::parseAppcast("<not xml").isEmpty());
}

TEST(UpdaterController, OnlyAValidSignatureOfTheExactBytesPasses) {
    const SignedUpdate signedUpdate;
    ASSERT_TRUE(signedUpdate.ready);
    const QByteArray& update = signedUpdate.update;
    const QByteArray& signature = signedUpdate.signature;
    const QByteArray& key = signedUpdate.key;
    EXPECT_TRUE(UpdaterController::verifySignature(update, signature, key));
    // One byte added to the signed data must be enough to fail.
    EXPECT_FALSE(UpdaterController::verifySignature(update + "!", signature, key));
    // A signature cut to 63 bytes has the wrong length and is rejected.
    EXPECT_FALSE(UpdaterController::verifySignature(update, signature.left(63), key));
    EXPECT_FALSE(UpdaterController::verifySignature(update, signature, QByteArray(32, '\0')));
    EXPECT_EQ(UpdaterController::decodePublicKey(QString::fromLatin1(key.toBase64())), key);
}

TEST(UpdaterController, DownloadNamesCannotLeaveTheFolder) {
    EXPECT_EQ(UpdaterController::downloadFileName(QUrl(QStringLiteral("https://e.org/a/pelu-2.tar.gz"))),
              QStringLiteral("pelu-2.tar.gz"));
    // The encoded slashes decode to a path that climbs two folders. Only its last component may
    // become the file name.
    EXPECT_EQ(UpdaterController::downloadFileName(QUrl(QStringLiteral("https://e.org/a/..%2F..%2Fbashrc"))),
              QStringLiteral("bashrc"));
    // The leading dot is dropped, so the download does not become a hidden file.
    EXPECT_EQ(UpdaterController::downloadFileName(QUrl(QStringLiteral("https://e.org/.hidden"))),
              QStringLiteral("hidden"));
    // An address without a file name falls back to a fixed one.
    EXPECT_EQ(UpdaterController::downloadFileName(QUrl(QStringLiteral("https://e.org/"))), QStringLiteral("update"));
}

// The feed and the update over TLS from a loopback server: only the signed
// bytes, fetched over https all the way, are kept.
TEST(UpdaterController, KeepsOnlyASignedUpdateFetchedOverHttps) {
    using enrichtest::HttpResponse;
    const SignedUpdate signedUpdate;
    ASSERT_TRUE(signedUpdate.ready);
    const QByteArray& update = signedUpdate.update;
    const QByteArray& signature = signedUpdate.signature;
    const QByteArray& key = signedUpdate.key;

    enrichtest::LoopbackHttpServer tls(true);
    enrichtest::LoopbackHttpServer plain;
    // Builds a feed with a single item. The signature and the length always describe the real
    // archive, so the cases differ only in the version and in what the server delivers at the
    // path.
    auto feed = [&](const QByteArray& version, const QByteArray& path) {
        return HttpResponse::bytes(
            R"(<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle" version="2.0"><channel>)"
            R"(<item><title>Next</title><enclosure url=")" + tls.origin().toUtf8() + path + R"(" sparkle:version=")" +
                version + R"(" sparkle:edSignature=")" + signature.toBase64() + R"(" length=")" +
                QByteArray::number(update.size()) + R"("/></item></channel></rss>)",
            "application/xml");
    };
    tls.route("/feed.xml", feed("9.0", "/pelu-9.0.tar.gz"));
    tls.route("/pelu-9.0.tar.gz", HttpResponse::bytes(update, "application/gzip"));
    // No archive is routed for this version, since an item that is not newer must not be
    // downloaded at all.
    tls.route("/old.xml", feed("0.1", "/pelu-0.1.tar.gz"));
    tls.route("/tampered.xml", feed("9.1", "/pelu-9.1.tar.gz"));
    // Same length as the signed archive, with only the last letter changed, so a comparison of
    // sizes cannot catch it and the signature check has to.
    tls.route("/pelu-9.1.tar.gz", HttpResponse::bytes("the update archivE", "application/gzip"));
    tls.route("/downgraded.xml", feed("9.2", "/pelu-9.2.tar.gz"));
    tls.route("/pelu-9.2.tar.gz", HttpResponse::redirect(plain.origin().toUtf8() + "/pelu-9.2.tar.gz"));
    // The plain server holds the correctly signed bytes. If the redirect were followed, the update
    // would verify, so the expected failure depends on refusing to leave https.
    plain.route("/pelu-9.2.tar.gz", HttpResponse::bytes(update, "application/gzip"));
    HttpResponse endless;
    endless.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/xml"));
    // 64 MiB with no declared length: the updater cannot reject the feed by its header and has to
    // count what arrives.
    endless.streamBytes = 64LL * 1024 * 1024;
    endless.declareLength = false;
    tls.route("/endless.xml", endless);

    // The alerts speak the interface language.
    struct GermanScope {
        GermanScope() { L10n::shared().setLanguage(QStringLiteral("de")); }
        // A destructor resets the language even when a failed ASSERT leaves the test early, so
        // later tests do not run in German.
        ~GermanScope() { L10n::shared().setLanguage(QStringLiteral("system")); }
    } german;
    // A null keptFile means the download folder must end up empty. The path /missing.xml has no
    // route on the server, which covers a feed that cannot be fetched.
    const struct {
        const char* feedPath;
        UpdaterController::Outcome outcome;
        const char* keptFile;
        const char* alertTitle;
    } cases[] = {
        {"/feed.xml", UpdaterController::Outcome::updateDownloaded, "pelu-9.0.tar.gz",
         "Eine neue Version von Pelu ist verfügbar"},
        {"/old.xml", UpdaterController::Outcome::upToDate, nullptr, "Pelu ist auf dem neuesten Stand"},
        {"/tampered.xml", UpdaterController::Outcome::failed, nullptr, "Suche nach Updates fehlgeschlagen"},
        {"/downgraded.xml", UpdaterController::Outcome::failed, nullptr, "Suche nach Updates fehlgeschlagen"},
        {"/missing.xml", UpdaterController::Outcome::failed, nullptr, "Suche nach Updates fehlgeschlagen"},
        {"/endless.xml", UpdaterController::Outcome::failed, nullptr, "Suche nach Updates fehlgeschlagen"},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, so a file kept by one cannot be counted for another. It
        // is declared before the updater and therefore removed after the updater is gone.
        QTemporaryDir folder;
        UpdaterController updater(QUrl(tls.origin() + QLatin1String(c.feedPath)), key);
        updater.setDownloadFolder(folder.path());
        QString alertTitle;
        QString alertMessage;
        updater.alertPresenter = [&](const QString& title, const QString& message, QMessageBox::Icon) {
            alertTitle = title;
            alertMessage = message;
        };
        // Stays empty until checkFinished fires, which separates "not finished yet" from every
        // real outcome.
        std::optional<UpdaterController::Outcome> outcome;
        QObject::connect(&updater, &UpdaterController::checkFinished,
                         [&](UpdaterController::Outcome o, const QString&) { outcome = o; });
        updater.checkForUpdates();
        // Has to be an ASSERT, because the next line dereferences the optional and a timeout would
        // leave it empty.
        ASSERT_TRUE(pelutest::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(30))) << c.feedPath;
        EXPECT_EQ(*outcome, c.outcome) << c.feedPath;
        EXPECT_EQ(alertTitle.toStdString(), c.alertTitle) << c.feedPath;
        // A leftover %@ would mean that a placeholder in the translated text was not filled in.
        EXPECT_FALSE(alertMessage.isEmpty() || alertMessage.contains(QLatin1String("%@"))) << c.feedPath;
        const QStringList kept = QDir(folder.path()).entryList(QDir::Files);
        if (c.keptFile) {
            // Comparing the whole list also rules out extra files beside the update, and the
            // ASSERT guarantees that kept[0] exists below.
            ASSERT_EQ(kept, QStringList{QString::fromLatin1(c.keptFile)}) << c.feedPath;
            QFile file(QDir(folder.path()).filePath(kept[0]));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), update);
        } else {
            EXPECT_TRUE(kept.isEmpty()) << c.feedPath;
        }
    }
    // The plain copy was never fetched: the redirect to it was refused.
    EXPECT_TRUE(plain.requests().isEmpty());
    // The older version was turned down from the feed alone, before any request for its archive.
    EXPECT_TRUE(tls.requestsFor("/pelu-0.1.tar.gz").isEmpty());
    // The endless feed was dropped soon after the feed cap.
    EXPECT_LT(tls.bytesStreamed(), UpdaterController::maxFeedBytes + 48LL * 1024 * 1024);
}

}  // namespace
