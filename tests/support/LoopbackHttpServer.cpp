/*
 * Answers HTTP requests from a table of handlers, in a thread of its own, so that a test can block
 * or run its own loop meanwhile. The accepting server hands each socket to a Connection, which
 * parses the request head, asks respond() for the answer, writes it and closes. The sockets live
 * in the server's thread, while the routes, the recorded requests and the streamed count are
 * shared with the test under mutex_. The test authority supplies the TLS certificate, and
 * serveHostsFrom() leads named hosts here.
 */
#include "support/LoopbackHttpServer.h"

#include "Utils/Enrichment/EnrichmentSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

namespace enrichtest {

HttpResponse HttpResponse::html(const QByteArray& body, int status) {
    return bytes(body, "text/html; charset=utf-8", status);
}

HttpResponse HttpResponse::bytes(const QByteArray& body, const QByteArray& contentType, int status) {
    HttpResponse response;
    response.status = status;
    response.body = body;
    response.headers.append({"Content-Type", contentType});
    return response;
}

// The body stays empty, so the answer declares a Content-Length of 0.
HttpResponse HttpResponse::redirect(const QByteArray& location, int status) {
    HttpResponse response;
    response.status = status;
    response.headers.append({"Location", location});
    return response;
}

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Other codes still go out with their number; only the phrase is generic.
    default: return "Status";
    }
}

}  // namespace

// Serves one connection: reads one request, writes one response, closes.
class Connection : public QObject {
public:
    Connection(QTcpSocket* socket, LoopbackHttpServer* owner) : socket_(socket), owner_(owner) {
        // The socket becomes a child, so deleting the connection on disconnect deletes the socket
        // too.
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, [this] { onRead(); });
        connect(socket_, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        // With TLS, pendingBytes() also falls when encrypted bytes leave, so that signal has to
        // restart the stream as well.
        if (auto* tls = qobject_cast<QSslSocket*>(socket_)) {
            connect(tls, &QSslSocket::encryptedBytesWritten, this, [this] { pump(); });
        }
        // Bytes that came before readyRead was connected would not be announced again, so they are
        // handled now.
        if (socket_->bytesAvailable() > 0) {
            onRead();
        }
    }

private:
    void onRead() {
        // One request per connection: later bytes, a request body included, are read and dropped
        // so that they don't pile up.
        if (responded_) {
            socket_->readAll();
            return;
        }
        buffer_ += socket_->readAll();
        if (!buffer_.isEmpty() && buffer_[0] == '\x16') {
            socket_->abort();  // a TLS handshake on the plain server: refuse at once
            return;
        }
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        // The head may arrive in several pieces; wait for the blank line that ends it.
        if (end < 0) {
            return;
        }
        responded_ = true;
        HttpRequestRecord record;
        const QList<QByteArray> lines = buffer_.left(end).split('\n');
        // For "GET /a?b=1 HTTP/1.1" the method is "GET" and the target "/a?b=1". value() gives an
        // empty array for a missing part, so a malformed line does not read out of range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        record.method = first.value(0);
        record.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Splits at the first colon only, so "Host: a.test:80" is kept as "host" with
            // "a.test:80". A repeated header keeps its last value.
            if (colon > 0) {
                record.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
        }
        // The handler runs here, in the server's thread, so one that blocks holds up the other
        // connections too.
        response_ = owner_->respond(record);
        head_ = record.method == "HEAD";
        if (response_.delayMs > 0) {
            // The timer is bound to this object: if the client leaves and the connection is
            // deleted first, nothing is written.
            QTimer::singleShot(response_.delayMs, this, [this] { writeHead(); });
        } else {
            writeHead();
        }
    }

    void writeHead() {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response_.status) + ' ' + reasonPhrase(response_.status) + "\r\n";
        for (const auto& [name, value] : response_.headers) {
            head += name + ": " + value + "\r\n";
        }
        const qint64 length = response_.streamBytes > 0 ? response_.streamBytes : response_.body.size();
        // Without a declared length the client learns where the body ends from the closing of the
        // connection.
        if (response_.declareLength) {
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        socket_->write(head);
        // HEAD gets the same headers as GET would, the length included, but no body.
        if (head_) {
            finishAfterWrite();
            return;
        }
        if (response_.streamBytes > 0) {
            remaining_ = response_.streamBytes;
            streaming_ = true;
            pump();
        } else {
            socket_->write(response_.body);
            finishAfterWrite();
        }
    }

    // Called once to begin and then whenever bytes leave the socket. It refills only while less
    // than 256 KiB is pending, so a client that stops reading also stops the stream, and memory
    // stays bounded however large streamBytes is.
    void pump() {
        if (!streaming_) {
            return;
        }
        static const QByteArray chunk(64 * 1024, 'a');
        while (remaining_ > 0 && pendingBytes() < 256 * 1024) {
            // The last piece may be shorter: 100000 bytes go out as 65536 and then 34464.
            const qint64 n = std::min<qint64>(remaining_, chunk.size());
            if (socket_->write(chunk.constData(), n) < 0) {
                streaming_ = false;
                return;
            }
            remaining_ -= n;
            // The test reads this count from another thread. It counts bytes handed to the socket,
            // which can run ahead of what the client has received.
            QMutexLocker lock(&owner_->mutex_);
            owner_->streamed_ += n;
        }
        if (remaining_ == 0) {
            // Cleared before closing, because the remaining bytesWritten signals still call
            // pump().
            streaming_ = false;
            finishAfterWrite();
        }
    }

    // What is written but not yet on the wire: with TLS the encrypted bytes
    // wait in a buffer of their own, which grows without bound if not counted.
    qint64 pendingBytes() const {
        const auto* tls = qobject_cast<const QSslSocket*>(socket_);
        return socket_->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
    }

    // Pending bytes are still sent before the socket disconnects; the disconnected signal then
    // deletes this object.
    void finishAfterWrite() { socket_->disconnectFromHost(); }

    QTcpSocket* socket_;
    LoopbackHttpServer* owner_;
    QByteArray buffer_;
    bool responded_ = false;
    bool head_ = false;
    bool streaming_ = false;
    qint64 remaining_ = 0;
    HttpResponse response_;
};

LoopbackHttpServer::LoopbackHttpServer(bool tls) : LoopbackHttpServer(tls, QStringLiteral("127.0.0.1")) {}

// The listening socket must be created in the thread that serves it, so the setup runs there
// through context_. The call blocks until it is done, which is why port() is valid as soon as the
// constructor returns.
LoopbackHttpServer::LoopbackHttpServer(bool tls, const QString& loopbackAddress) : tls_(tls) {
    context_ = new QObject;
    context_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        context_,
        [this, tls, loopbackAddress] {
            if (tls) {
                const TestAuthority& authority = TestAuthority::shared();
                auto* sslServer = new QSslServer;
                QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
                configuration.setLocalCertificate(authority.serverCertificate);
                configuration.setPrivateKey(authority.serverKey);
                // The server does not ask its clients for a certificate.
                configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
                sslServer->setSslConfiguration(configuration);
                server_ = sslServer;
                QObject::connect(sslServer, &QSslServer::errorOccurred, sslServer, [](QSslSocket*, QAbstractSocket::SocketError) {});
            } else {
                server_ = new QTcpServer;
            }
            QObject::connect(server_, &QTcpServer::pendingConnectionAvailable, server_, [this] {
                // One signal may stand for several waiting connections, so take them until none is
                // left.
                while (QTcpSocket* socket = server_->nextPendingConnection()) {
                    new Connection(socket, this);
                }
            });
            const QHostAddress address(loopbackAddress);
            // An address that is not loopback, or cannot be parsed, falls back to 127.0.0.1. Port
            // 0 lets the system choose a free port, read back on the next line.
            server_->listen(address.isLoopback() ? address : QHostAddress(QHostAddress::LocalHost), 0);
            port_ = server_->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The server is deleted in its own thread while that thread's event loop still runs; after
    // quit() this blocking call would never be answered. For the same reason a handler must not
    // destroy the server.
    QMetaObject::invokeMethod(
        context_, [this] { delete server_; delete context_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

QString LoopbackHttpServer::origin(const QString& host) const {
    return QStringLiteral("%1://%2:%3").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"), host).arg(port_);
}

void LoopbackHttpServer::route(const QByteArray& path, Handler handler) {
    // Routes may be added or replaced while the server runs; the new handler counts from the next
    // request.
    QMutexLocker lock(&mutex_);
    routes_.insert(path, std::move(handler));
}

void LoopbackHttpServer::route(const QByteArray& path, const HttpResponse& response) {
    route(path, [response](const HttpRequestRecord&) { return response; });
}

QList<HttpRequestRecord> LoopbackHttpServer::requests() const {
    QMutexLocker lock(&mutex_);
    return requests_;
}

QList<HttpRequestRecord> LoopbackHttpServer::requestsFor(const QByteArray& path) const {
    QList<HttpRequestRecord> matching;
    // requests() takes the lock itself and returns a copy. Locking here as well would deadlock,
    // since the mutex is not recursive.
    for (const auto& request : requests()) {
        if (request.path() == path) {
            matching.append(request);
        }
    }
    return matching;
}

qint64 LoopbackHttpServer::bytesStreamed() const {
    QMutexLocker lock(&mutex_);
    return streamed_;
}

// Records the request before looking at the routes, so unknown paths show up in requests() too.
// The handler is copied under the lock but called after it is released, so it may itself call
// route() or requests().
HttpResponse LoopbackHttpServer::respond(const HttpRequestRecord& request) {
    Handler handler;
    {
        QMutexLocker lock(&mutex_);
        requests_.append(request);
        handler = routes_.value(request.path());
    }
    if (!handler) {
        return HttpResponse::html("<html><head><title>Not here</title></head></html>", 404);
    }
    return handler(request);
}

const TestAuthority& TestAuthority::shared() {
    // Made once per process, at the first call; later calls return the same certificate and key
    // without running openssl.
    static const TestAuthority authority = [] {
        TestAuthority made;
        QTemporaryDir dir;
        auto openssl = [&](const QStringList& arguments) {
            QProcess process;
            process.setWorkingDirectory(dir.path());
            process.start(QStringLiteral("openssl"), arguments);
            // Also false when openssl cannot be started. Either way the whole test process ends
            // here.
            if (!process.waitForFinished(30000) || process.exitCode() != 0) {
                qFatal("openssl failed: %s", process.readAllStandardError().constData());
            }
        };
        QFile extensions(dir.filePath(QStringLiteral("san.cnf")));
        extensions.open(QIODevice::WriteOnly);
        extensions.write(
            "subjectAltName=DNS:localhost,IP:127.0.0.1,DNS:*.video.test,DNS:video.test,DNS:*.social.test,"
            "DNS:social.test,DNS:*.sho.test,DNS:sho.test,DNS:*.site.test,DNS:site.test\n"
            "basicConstraints=CA:FALSE\n");
        // Closing flushes the text to disk before openssl reads it by name.
        extensions.close();
        // The three runs build on each other's files: the authority first, then the server's key
        // and request, then the request signed by the authority. With -nodes the keys are not
        // encrypted, so they load without a passphrase.
        openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                 "-subj", "/CN=Pelu Test Authority"});
        openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                 "/CN=localhost"});
        openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                 "server.pem", "-days", "2", "-extfile", "san.cnf"});
        auto read = [&](const char* name) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        };
        // The files must be read before this function ends, because the temporary folder goes away
        // with `dir`.
        made.serverCertificate = QSslCertificate(read("server.pem"));
        made.serverKey = QSslKey(read("server.key"), QSsl::Rsa);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(QSslCertificate::fromData(read("ca.pem")));
        // Configurations copied from the default before this point do not know the authority, so
        // shared() has to run before a client takes its own.
        QSslConfiguration::setDefaultConfiguration(configuration);
        return made;
    }();
    return authority;
}

// The hosts end up at one server and share its routes, which match by path alone; a handler can
// tell them apart by the recorded "host" header.
void serveHostsFrom(const LoopbackHttpServer& server, const QStringList& hosts) {
    EnrichmentSettings::setAllowsPrivateHosts(true);
    for (const QString& host : hosts) {
        EnrichmentSettings::setHostOverride(host, QStringLiteral("127.0.0.1"), server.port());
    }
}

}  // namespace enrichtest
