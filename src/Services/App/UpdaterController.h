#pragma once

#include "Platform/Network/HttpExchange.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QTimer;

// The updater behind the software-update service: reads a signed appcast
// feed, picks the newest version above the running one, downloads it and
// keeps it only when its Ed25519 signature checks out. A downloaded update is
// never run: the user is told where it is.
class UpdaterController : public QObject {
    Q_OBJECT
public:
    struct AppcastItem {
        QString title;
        QString version;       // machine version (sparkle:version), else the short version
        QString shortVersion;  // version shown to the user
        QUrl url;
        qint64 length = -1;
        QByteArray signature;  // 64 raw bytes
    };

    enum class Outcome { upToDate, updateDownloaded, failed };

    UpdaterController(const QUrl& feedURL, const QByteArray& publicKey, QObject* parent = nullptr);
    ~UpdaterController() override;

    // A base64 Ed25519 public key of 32 bytes; none otherwise.
    static std::optional<QByteArray> decodePublicKey(const QString& base64);
    static QList<AppcastItem> parseAppcast(const QByteArray& xml);
    // The newest item whose version is above the current one, with a usable
    // https enclosure and signature.
    static std::optional<AppcastItem> newestApplicable(const QList<AppcastItem>& items, const QString& currentVersion);
    static bool verifySignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);
    // A safe file name for the download: the last path segment, without
    // separators or leading dots; "update" when nothing usable is left.
    static QString downloadFileName(const QUrl& url);

    // Starts the automatic checks: shortly after launch, then once a day.
    void startUpdater();
    // A check asked for by the user: the result is shown in an alert.
    void checkForUpdates();

    QString downloadFolder() const { return downloadFolder_; }
    void setDownloadFolder(const QString& folder) { downloadFolder_ = folder; }

    // Shows the updater's alerts; replaceable in tests.
    std::function<void(const QString& title, const QString& message, QMessageBox::Icon icon)> alertPresenter;

    static constexpr qint64 maxFeedBytes = 2 * 1024 * 1024;
    static constexpr qint64 maxUpdateBytes = 1024LL * 1024 * 1024;

Q_SIGNALS:
    void checkFinished(UpdaterController::Outcome outcome, const QString& detail);

private:
    void check(bool userInitiated);
    // Gets `url` through the network module; `done` runs on this object's thread.
    void get(const QUrl& url, qint64 maxBytes, std::function<void(const HttpResult&)> done, bool userInitiated);
    void handleFeed(const HttpResult& result, bool userInitiated);
    void download(const AppcastItem& item, bool userInitiated);
    void finish(Outcome outcome, const QString& detail, bool userInitiated);

    QUrl feedURL_;
    QByteArray publicKey_;
    QTimer* scheduleTimer_;
    QString downloadFolder_;
    bool checking_ = false;
};
