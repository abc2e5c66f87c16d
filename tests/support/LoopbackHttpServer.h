#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

class QTcpServer;

namespace enrichtest {

class Connection;

struct HttpRequestRecord {
    QByteArray method;
    QByteArray target;  // path and query as sent
    QHash<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
};

struct HttpResponse {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // When set, this many bytes of filler are streamed instead of `body`.
    qint64 streamBytes = 0;
    bool declareLength = true;
    int delayMs = 0;

    static HttpResponse html(const QByteArray& body, int status = 200);
    static HttpResponse bytes(const QByteArray& body, const QByteArray& contentType, int status = 200);
    static HttpResponse redirect(const QByteArray& location, int status = 302);
};

using Handler = std::function<HttpResponse(const HttpRequestRecord&)>;

// A small HTTP/1.1 server on 127.0.0.1 (or another loopback address) running
// in its own thread; optionally TLS with the test authority's certificate.
// Routes match the path exactly.
class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(bool tls = false);
    LoopbackHttpServer(bool tls, const QString& loopbackAddress);
    ~LoopbackHttpServer();

    quint16 port() const { return port_; }
    QString origin(const QString& host = QStringLiteral("127.0.0.1")) const;

    void route(const QByteArray& path, Handler handler);
    void route(const QByteArray& path, const HttpResponse& response);
    QList<HttpRequestRecord> requests() const;
    QList<HttpRequestRecord> requestsFor(const QByteArray& path) const;
    qint64 bytesStreamed() const;

private:
    friend class Connection;
    HttpResponse respond(const HttpRequestRecord& request);

    mutable QMutex mutex_;
    QHash<QByteArray, Handler> routes_;
    QList<HttpRequestRecord> requests_;
    qint64 streamed_ = 0;
    QThread thread_;
    QObject* context_ = nullptr;
    QTcpServer* server_ = nullptr;
    quint16 port_ = 0;
    bool tls_ = false;
};

// A certificate authority made with openssl for this process, and a server
// certificate for 127.0.0.1, localhost and the given host names. Installs the
// authority into the default TLS configuration.
struct TestAuthority {
    QSslCertificate serverCertificate;
    QSslKey serverKey;
    static const TestAuthority& shared();
};

// Points the named hosts at a loopback server and allows private hosts.
void serveHostsFrom(const LoopbackHttpServer& server, const QStringList& hosts);

}  // namespace enrichtest
