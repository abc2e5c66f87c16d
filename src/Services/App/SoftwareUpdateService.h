#pragma once

#include "Services/App/UpdaterController.h"

#include <QMessageBox>
#include <QObject>
#include <QString>

#include <memory>

// Decides at start-up whether software updates may run at all, starts the
// updater when they may, and offers the user-initiated check. Without a
// usable configuration the check shows an alert instead.
class SoftwareUpdateService : public QObject {
    Q_OBJECT
public:
    struct Configuration {
        QString feedURL;
        QString publicKey;
        bool isUsable = false;
    };

    // Reads the build configuration.
    explicit SoftwareUpdateService(QObject* parent = nullptr);
    // With a given configuration (tests).
    SoftwareUpdateService(const QString& feedURL, const QString& publicKey, QObject* parent = nullptr);
    ~SoftwareUpdateService() override;

    void checkForUpdates();

    static Configuration configuration(const QString& feedURL, const QString& publicKey);
    UpdaterController* updaterController() const { return updaterController_.get(); }

    // Shows an alert in front of other applications; replaceable in tests.
    std::function<void(const QString& title, const QString& message, QMessageBox::Icon icon)> alertPresenter;

private:
    void setUp(const QString& feedURL, const QString& publicKey);
    void showAlert(const QString& title, const QString& message, QMessageBox::Icon icon);

    std::unique_ptr<UpdaterController> updaterController_;
};
