#pragma once

#include "Platform/Network/NetworkComponents.h"

#include <QObject>

// What the network module provides: link enrichment's guarded exchanges, name
// resolution for the public-host guard and the updater's downloads, all with
// Qt Network.
class NetworkProvider : public QObject, public NetworkComponents {
    Q_OBJECT
    Q_INTERFACES(NetworkComponents)
public:
    HttpResult transfer(const HttpRequest& request, int timeoutMs, qint64 maxBytes) override;
    QList<QByteArray> resolve(const QString& hostName) override;
    void get(const HttpRequest& request, int stallTimeoutMs, qint64 maxBytes, int maxRedirects, QObject* context,
             std::function<void(const HttpResult&)> done) override;
};
