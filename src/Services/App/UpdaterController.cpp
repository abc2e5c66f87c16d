/*
 * Checks a feed for a newer version, downloads it, verifies its signature and saves it to a
 * folder, leaving the installation to the user. A timer or the user enters through check(), and
 * control then passes through get(), handleFeed(), download() and get() again, with finish() as
 * the single end of each route. The flag checking_ spans that whole chain, so a second check
 * cannot start in the middle of one. The static helpers hold the parsing, choosing and verifying,
 * and touch no member state. What the feed says counts as a claim until the downloaded bytes pass
 * verifySignature() against the key given to the constructor.
 */
#include "Services/App/UpdaterController.h"

#include "Platform/Network/NetworkComponents.h"
#include "Platform/Network/NetworkModule.h"
#include "Base/Constants.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QVersionNumber>
#include <QXmlStreamReader>

#include <sodium.h>

PELU_LOGGING_CATEGORY(lcUpdater, "service.software-update.updater")

namespace {
constexpr int kFirstCheckDelayMs = 60 * 1000;
// In milliseconds this is 86,400,000, which still fits a 32-bit int; about 24 days is the most
// that would.
constexpr int kCheckIntervalMs = 24 * 60 * 60 * 1000;
constexpr int kTransferTimeoutMs = 30 * 1000;
constexpr int kMaxRedirects = 5;

// Compares segment by segment as numbers, so 1.10 is above 1.9, which a text comparison would get
// wrong. Text after the numbers is ignored: 2.0-beta compares equal to 2.0.
int compareVersions(const QString& a, const QString& b) {
    return QVersionNumber::compare(QVersionNumber::fromString(a), QVersionNumber::fromString(b));
}
}  // namespace

UpdaterController::UpdaterController(const QUrl& feedURL, const QByteArray& publicKey, QObject* parent)
    : QObject(parent), feedURL_(feedURL), publicKey_(publicKey), scheduleTimer_(new QTimer(this)) {
    // Only the path is worked out here; download() creates the folder when there is something to
    // put in it.
    downloadFolder_ = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                          .filePath(Constants::appId() + QStringLiteral("/Updates"));
    connect(scheduleTimer_, &QTimer::timeout, this, [this] {
        // The timer repeats, and startUpdater() gave it the short first delay. Without this change
        // it would check every minute instead of once a day.
        scheduleTimer_->setInterval(kCheckIntervalMs);
        check(false);
    });
    // The default alert is modal: exec() runs its own event loop and returns when the user closes
    // the box, so timers and network replies can be handled in the meantime.
    alertPresenter = [](const QString& title, const QString& message, QMessageBox::Icon icon) {
        QMessageBox box(icon, title, message);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    };
}

UpdaterController::~UpdaterController() = default;

std::optional<QByteArray> UpdaterController::decodePublicKey(const QString& base64) {
    // Surrounding white space is tolerated, but a stray character inside fails the whole key
    // instead of being skipped, which would give a different key.
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES) {
        return std::nullopt;
    }
    return decoded.decoded;
}

// Reads the feed as a stream, with `current` set just between an item's start and end tags, so a
// title or version of the channel itself is passed over. Names are compared without their
// namespace prefix: sparkle:version arrives here as version.
QList<UpdaterController::AppcastItem> UpdaterController::parseAppcast(const QByteArray& xml) {
    QList<AppcastItem> items;
    QXmlStreamReader reader(xml);
    std::optional<AppcastItem> current;
    QString elementVersion;
    QString elementShortVersion;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            if (name == QLatin1String("item")) {
                current = AppcastItem{};
                // Cleared for each item, or one without a version element would inherit that of
                // the item before it.
                elementVersion.clear();
                elementShortVersion.clear();
            } else if (current && name == QLatin1String("title")) {
                current->title = reader.readElementText();
            } else if (current && name == QLatin1String("version")) {
                // Kept aside until the item ends, because the enclosure may come before or after
                // this element and its attributes take precedence.
                elementVersion = reader.readElementText().trimmed();
            } else if (current && name == QLatin1String("shortVersionString")) {
                elementShortVersion = reader.readElementText().trimmed();
            } else if (current && name == QLatin1String("enclosure")) {
                const QXmlStreamAttributes attributes = reader.attributes();
                QString version, shortVersion;
                QByteArray signature;
                for (const QXmlStreamAttribute& attribute : attributes) {
                    const QStringView local = attribute.name();
                    if (local == QLatin1String("url")) {
                        // A malformed address becomes an invalid QUrl, which newestApplicable()
                        // later turns down.
                        current->url = QUrl(attribute.value().toString().trimmed(), QUrl::StrictMode);
                    } else if (local == QLatin1String("length")) {
                        bool ok = false;
                        const qint64 length = attribute.value().toLongLong(&ok);
                        // A length that is missing, not a number or negative is -1, which
                        // download() reads as not stated.
                        current->length = ok && length >= 0 ? length : -1;
                    } else if (local == QLatin1String("version")) {
                        version = attribute.value().toString().trimmed();
                    } else if (local == QLatin1String("shortVersionString")) {
                        shortVersion = attribute.value().toString().trimmed();
                    } else if (local == QLatin1String("edSignature")) {
                        const auto decoded = QByteArray::fromBase64Encoding(attribute.value().toLatin1(),
                                                                            QByteArray::AbortOnBase64DecodingErrors);
                        if (decoded) {
                            signature = decoded.decoded;
                        }
                    }
                }
                // Set even when empty: a signature that is absent or not valid base64 leaves zero
                // bytes, and newestApplicable() drops the item for its size.
                current->signature = signature;
                if (!version.isEmpty()) current->version = version;
                if (!shortVersion.isEmpty()) current->shortVersion = shortVersion;
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item") && current) {
            // The order matters: attributes first, then elements, and last each version stands in
            // for the other. An item with nothing but a shortVersionString of 2.1 ends with 2.1 in
            // both fields.
            if (current->version.isEmpty()) current->version = elementVersion;
            if (current->shortVersion.isEmpty()) current->shortVersion = elementShortVersion;
            if (current->version.isEmpty()) current->version = current->shortVersion;
            if (current->shortVersion.isEmpty()) current->shortVersion = current->version;
            items.append(*current);
            current.reset();
        }
    }
    // An error ends the loop but keeps the items already closed: a feed cut off inside its third
    // item still gives the first two.
    if (reader.hasError()) {
        qCWarning(lcUpdater) << "⚠️ 更新源解析失败:" << reader.errorString();
    }
    return items;
}

std::optional<UpdaterController::AppcastItem> UpdaterController::newestApplicable(const QList<AppcastItem>& items,
                                                                                   const QString& currentVersion) {
    std::optional<AppcastItem> best;
    for (const AppcastItem& item : items) {
        if (item.version.isEmpty() || QVersionNumber::fromString(item.version).isNull()) continue;
        if (!item.url.isValid() || item.url.scheme() != QLatin1String("https") || item.url.host().isEmpty()) continue;
        // Just the size is tested here, since the signature covers the package, which has not been
        // downloaded yet.
        if (item.signature.size() != crypto_sign_BYTES) continue;
        if (compareVersions(item.version, currentVersion) <= 0) continue;
        // The comparison is strict, so of two items with equal versions the one earlier in the
        // feed stays.
        if (!best || compareVersions(item.version, best->version) > 0) {
            best = item;
        }
    }
    return best;
}

bool UpdaterController::verifySignature(const QByteArray& data, const QByteArray& signature,
                                        const QByteArray& publicKey) {
    // sodium_init() may be called repeatedly and is negative only on failure. The sizes must be
    // tested first, because libsodium reads a fixed 64 and 32 bytes from the bare pointers below.
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        return false;
    }
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

QString UpdaterController::downloadFileName(const QUrl& url) {
    QString name = url.fileName(QUrl::FullyDecoded);
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    name.remove(QChar(0));
    // Done after the separators are removed, since that can bring a dot to the front: \.rc becomes
    // .rc and then rc.
    while (name.startsWith(QLatin1Char('.'))) {
        name.remove(0, 1);
    }
    return name.isEmpty() ? QStringLiteral("update") : name.left(200);
}

void UpdaterController::startUpdater() {
    scheduleTimer_->start(kFirstCheckDelayMs);
}

void UpdaterController::checkForUpdates() { check(true); }

void UpdaterController::check(bool userInitiated) {
    if (checking_) {
        return;
    }
    // Set before get(), which can call finish() at once when there is no network module; set
    // afterwards, the flag would stay on and block later checks.
    checking_ = true;
    qCInfo(lcUpdater) << "🔎 检查更新:" << feedURL_.toString();
    get(feedURL_, maxFeedBytes, [this, userInitiated](const HttpResult& result) { handleFeed(result, userInitiated); },
        userInitiated);
}

// Without a network module `done` is not called, and the check ends here through finish(). That is
// the one use of userInitiated in this method.
void UpdaterController::get(const QUrl& url, qint64 maxBytes, std::function<void(const HttpResult&)> done,
                            bool userInitiated) {
    NetworkComponents* network = NetworkModule::components();
    if (!network) {
        finish(Outcome::failed, QStringLiteral("the network module is not available"), userInitiated);
        return;
    }
    HttpRequest request(url);
    request.setHeader("User-Agent", QByteArrayLiteral("Pelu/") + PELU_VERSION);
    network->get(request, kTransferTimeoutMs, maxBytes, kMaxRedirects, this, std::move(done));
}

void UpdaterController::handleFeed(const HttpResult& result, bool userInitiated) {
    if (!result.completed) {
        finish(Outcome::failed, result.error, userInitiated);
        return;
    }
    const auto item = newestApplicable(parseAppcast(result.body), QStringLiteral(PELU_VERSION));
    if (!item) {
        finish(Outcome::upToDate, QString(), userInitiated);
        return;
    }
    download(*item, userInitiated);
}

void UpdaterController::download(const AppcastItem& item, bool userInitiated) {
    // Refuses by the stated length before any transfer. An item without one (-1) passes, and the
    // same limit given to get() applies to its body.
    if (item.length > maxUpdateBytes) {
        finish(Outcome::failed, QStringLiteral("update too large"), userInitiated);
        return;
    }
    get(item.url, maxUpdateBytes, [this, item, userInitiated](const HttpResult& result) {
        if (!result.completed) {
            finish(Outcome::failed, result.error, userInitiated);
            return;
        }
        // Only https is ever followed, also through redirects.
        if (result.finalUrl.scheme() != QLatin1String("https")) {
            finish(Outcome::failed, QStringLiteral("insecure download"), userInitiated);
            return;
        }
        const QByteArray& data = result.body;
        // The cheap size comparison comes first and is skipped for an unstated length. Both tests
        // work on the bytes in memory, so a package that fails is not written to disk.
        if ((item.length >= 0 && data.size() != item.length) || !verifySignature(data, item.signature, publicKey_)) {
            qCWarning(lcUpdater) << "❌ 更新包签名校验失败，已丢弃:" << item.url.toString();
            finish(Outcome::failed, QStringLiteral("signature check failed"), userInitiated);
            return;
        }
        QDir().mkpath(downloadFolder_);
        const QString path = QDir(downloadFolder_).filePath(downloadFileName(item.url));
        // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves
        // an earlier download of the same name as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
            finish(Outcome::failed, file.errorString(), userInitiated);
            return;
        }
        qCInfo(lcUpdater).noquote() << "✅ 已下载并校验更新 " + item.shortVersion + ": " + path;
        finish(Outcome::updateDownloaded, path, true);  // a verified update is always announced
    }, userInitiated);
}

void UpdaterController::finish(Outcome outcome, const QString& detail, bool userInitiated) {
    // Cleared before the signal and the alert, since a listener, or the event loop of the open
    // alert, may start the next check.
    checking_ = false;
    if (outcome == Outcome::failed) {
        qCWarning(lcUpdater).noquote() << "⚠️ 检查更新失败: " + detail;
    }
    // Sent for quiet checks too, and ahead of the alert so that listeners need not wait for the
    // user to close it.
    Q_EMIT checkFinished(outcome, detail);
    if (!userInitiated || !alertPresenter) {
        return;
    }
    const L10n& l10n = L10n::shared();
    switch (outcome) {
    case Outcome::upToDate:
        alertPresenter(l10n.text(QStringLiteral("software_update.up_to_date_title")),
                       l10n.text(QStringLiteral("software_update.up_to_date_message"), QStringLiteral(PELU_VERSION)),
                       QMessageBox::Information);
        break;
    case Outcome::updateDownloaded:
        alertPresenter(l10n.text(QStringLiteral("software_update.downloaded_title")),
                       l10n.text(QStringLiteral("software_update.downloaded_message"), detail),
                       QMessageBox::Information);
        break;
    // The alert text is general; the cause in `detail` goes to the log and the signal.
    case Outcome::failed:
        alertPresenter(l10n.text(QStringLiteral("software_update.unavailable_title")),
                       l10n.text(QStringLiteral("software_update.unavailable_message")), QMessageBox::Warning);
        break;
    }
}
