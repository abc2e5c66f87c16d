/*
 * Validates the feed address and public key once during construction and creates the updater only
 * when both are usable. From then on the presence of updaterController_ is the one sign that
 * updates are on: checkForUpdates() passes the request to it, or queues an explanatory alert
 * through alertPresenter when it is null.
 */
#include "Services/App/SoftwareUpdateService.h"

#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

PELU_LOGGING_CATEGORY(lcSoftwareUpdate, "service.software-update")

SoftwareUpdateService::SoftwareUpdateService(QObject* parent)
    : SoftwareUpdateService(QString::fromUtf8(PELU_UPDATE_FEED_URL), QString::fromUtf8(PELU_UPDATE_PUBLIC_KEY),
                            parent) {}

SoftwareUpdateService::SoftwareUpdateService(const QString& feedURL, const QString& publicKey, QObject* parent)
    : QObject(parent) {
    // Only a default: the field is public, and the queued alert looks it up when it runs, so a
    // replacement set after construction takes effect.
    alertPresenter = [this](const QString& title, const QString& message, QMessageBox::Icon icon) {
        showAlert(title, message, icon);
    };
    setUp(feedURL, publicKey);
}

SoftwareUpdateService::~SoftwareUpdateService() = default;

SoftwareUpdateService::Configuration SoftwareUpdateService::configuration(const QString& rawFeed,
                                                                          const QString& rawKey) {
    Configuration config;
    config.feedURL = rawFeed.trimmed();
    config.publicKey = rawKey.trimmed();
    const QUrl url(config.feedURL, QUrl::StrictMode);
    // The feed must be an https address with a host; plain http fails. Text still containing "$(",
    // the form of an unexpanded build variable, is refused as well.
    const bool feedUsable = url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
                            !config.feedURL.contains(QLatin1String("$("));
    // The text checks come first, and decoding runs only for a key that passes them.
    const bool keyUsable = !config.publicKey.isEmpty() && !config.publicKey.contains(QLatin1String("$(")) &&
                           config.publicKey != QLatin1String("paste_public_key_from_generate_keys") &&
                           UpdaterController::decodePublicKey(config.publicKey).has_value();
    config.isUsable = feedUsable && keyUsable;
    return config;
}

void SoftwareUpdateService::setUp(const QString& feedURL, const QString& publicKey) {
    const Configuration config = configuration(feedURL, publicKey);
    if (!config.isUsable) {
        qCWarning(lcSoftwareUpdate) << "⚠️ 软件更新已停用：更新源地址或公钥缺失或无效";
        return;
    }
    // The dereference relies on isUsable: configuration() has already decoded this same trimmed
    // key and found a value.
    updaterController_ = std::make_unique<UpdaterController>(QUrl(config.feedURL),
                                                             *UpdaterController::decodePublicKey(config.publicKey));
    updaterController_->startUpdater();
    qCInfo(lcSoftwareUpdate).noquote() << "✅ 软件更新已启动，更新源: " + config.feedURL;
}

void SoftwareUpdateService::checkForUpdates() {
    if (updaterController_) {
        updaterController_->checkForUpdates();
        return;
    }
    qCWarning(lcSoftwareUpdate) << "⚠️ 软件更新未配置，忽略手动检查更新";
    // Nothing failed and nothing will work later: this build has no feed.
    const QString title = L10n::shared().text(QStringLiteral("software_update.disabled_title"));
    const QString message = L10n::shared().text(QStringLiteral("software_update.disabled_message"));
    // Deferred to the event loop, so checkForUpdates() returns before the modal alert opens. With
    // `this` as context, the alert is dropped if the service is destroyed first.
    QTimer::singleShot(0, this, [this, title, message] {
        if (alertPresenter) {
            alertPresenter(title, message, QMessageBox::Information);
        }
    });
}

void SoftwareUpdateService::showAlert(const QString& title, const QString& message, QMessageBox::Icon icon) {
    // NoButton leaves room for the translated OK button added next. The message passed here is
    // then replaced: setText() makes the title the main text, and the message moves to the
    // informative text below it.
    QMessageBox box(icon, title, message, QMessageBox::NoButton);
    box.addButton(L10n::shared().text(QStringLiteral("general.ok")), QMessageBox::AcceptRole);
    box.setText(title);
    box.setInformativeText(message);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.raise();
    box.activateWindow();
    box.exec();
}
