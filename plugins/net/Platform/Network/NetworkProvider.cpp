/*
 * Carries out the network interface with Qt Network. Guarded exchanges are passed on to
 * GuardedHttpTransfer and block the caller, as does name resolution. Downloads run asynchronously
 * instead: get starts a request and returns, and a finished handler turns the reply into a result
 * for the callback.
 */
#include "Platform/Network/NetworkProvider.h"

#include "Utils/Enrichment/GuardedHttpTransfer.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtEndian>

#include <memory>

namespace {

// 4 or 16 bytes in network order; empty for an address of neither family.
QByteArray rawAddress(const QHostAddress& address) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        QByteArray bytes(4, '\0');
        // toIPv4Address gives a number in host order, so 0x01020304 must be written out as the
        // bytes 01 02 03 04 on whatever machine this runs.
        qToBigEndian(address.toIPv4Address(), bytes.data());
        return bytes;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR raw = address.toIPv6Address();
        return QByteArray(reinterpret_cast<const char*>(raw.c), 16);
    }
    return {};
}

}  // namespace

HttpResult NetworkProvider::transfer(const HttpRequest& request, int timeoutMs, qint64 maxBytes) {
    return GuardedHttpTransfer::perform(request, timeoutMs, maxBytes);
}

QList<QByteArray> NetworkProvider::resolve(const QString& hostName) {
    const QHostInfo info = QHostInfo::fromName(hostName);
    QList<QByteArray> addresses;
    if (info.error() != QHostInfo::NoError) {
        // A failed lookup gives an empty list, without the reason.
        return addresses;
    }
    for (const QHostAddress& address : info.addresses()) {
        addresses.append(rawAddress(address));
    }
    return addresses;
}

// Call this on the context's thread. If the context is destroyed first, the manager and its reply
// go with it and done is not called.
void NetworkProvider::get(const HttpRequest& request, int stallTimeoutMs, qint64 maxBytes, int maxRedirects,
                          QObject* context, std::function<void(const HttpResult&)> done) {
    // A manager of the context's own: the transfer ends with it.
    auto* manager = new QNetworkAccessManager(context);
    QNetworkRequest wire(request.url);
    for (const auto& [name, value] : request.headers) {
        wire.setRawHeader(name, value);
    }
    // Qt follows the redirects itself, but not from https down to http.
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    wire.setMaximumRedirectsAllowed(maxRedirects);
    // Qt restarts this timeout whenever data moves, so it limits a stall and not the whole
    // download.
    wire.setTransferTimeout(stallTimeoutMs);
    QNetworkReply* reply = manager->get(wire);
    // Shared by both handlers, because an abort for size reaches the finished handler as an
    // ordinary cancel error.
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes, tooLarge](qint64 received, qint64) {
                         // Exactly maxBytes is still accepted. The flag is set before abort, which
                         // can run the finished handler at once.
                         if (received > maxBytes && !*tooLarge) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, manager, maxBytes, tooLarge, done = std::move(done)] {
        HttpResult result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.finalUrl = reply->url();
        result.rawContentType = QString::fromLatin1(reply->rawHeader("Content-Type")).trimmed();
        // Drops the parameters: "text/html; charset=utf-8" becomes "text/html".
        result.contentType = result.rawContentType.section(QLatin1Char(';'), 0, 0).trimmed();
        if (*tooLarge) {
            result.tooLarge = true;
            result.error = QStringLiteral("The response exceeds %1 bytes.").arg(maxBytes);
        } else if (reply->error() != QNetworkReply::NoError) {
            result.error = reply->errorString();
        } else {
            result.completed = true;
            result.body = reply->readAll();
        }
        // Takes the reply along, and is deferred because this handler runs inside the reply's own
        // signal.
        manager->deleteLater();
        done(result);
    });
}
