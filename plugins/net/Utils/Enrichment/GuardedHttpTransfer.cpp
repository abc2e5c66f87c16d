/*
 * Performs one HTTP exchange synchronously, following redirects itself. Each hop first passes the
 * host guard, the stop check and the deadline, then sends a request and waits in a local event
 * loop. Size, time and process end can abort the reply; each sets a flag that is read after the
 * loop to tell the causes apart. One deadline spans all hops, and a redirect changes just the
 * logical address before the next round.
 */
#include "Utils/Enrichment/GuardedHttpTransfer.h"

#include "Utils/Enrichment/EnrichmentSettings.h"
#include "Utils/Enrichment/HttpTransfer.h"
#include "Utils/Enrichment/PublicHostGuard.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Serves both as the reply's buffer limit and as the largest single read.
constexpr qint64 kReadChunk = 256 * 1024;
// How often an exchange looks whether the process is ending.
constexpr int kStopCheckMs = 50;

// Builds the request for one hop. The logical address is the one the caller and the redirects
// speak of; with a host override the connection goes to another endpoint, while the Host header
// and the TLS name stay logical.
QNetworkRequest wireRequest(const HttpRequest& original, const QUrl& logical, bool sameHostAsOriginal) {
    QNetworkRequest wire(logical);
    for (const auto& [name, value] : original.headers) {
        wire.setRawHeader(name, value);
    }
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A Host header given by the caller belongs to the first host and would be wrong after a
    // redirect to another.
    if (!sameHostAsOriginal) {
        wire.setRawHeader("Host", QByteArray());  // a null value removes the header
    }
    if (const auto endpoint = EnrichmentSettings::hostOverride(logical.host())) {
        QUrl physical = logical;
        physical.setHost(endpoint->address);
        physical.setPort(endpoint->port);
        wire.setUrl(physical);
        // Without this Qt would derive the header from the override's address. A port is added if
        // the logical address names one, as in "host:8080".
        if (wire.rawHeader("Host").isEmpty()) {
            QByteArray authority = logical.host().toUtf8();
            if (logical.port() != -1) {
                authority += ':' + QByteArray::number(logical.port());
            }
            wire.setRawHeader("Host", authority);
        }
        // The certificate is checked against the logical host, not the endpoint connected to.
        wire.setPeerVerifyName(logical.host());
    }
    return wire;
}

}  // namespace

HttpResult GuardedHttpTransfer::perform(const HttpRequest& request, int timeoutMs, qint64 maxBytes) {
    HttpResult result;
    // Job threads may be plain threads: an event loop object first gives this
    // thread the event dispatcher that the network manager and timers need.
    QEventLoop dispatcherHolder;
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Set once before the loop, so redirects share the time: after a hop of 3 s out of 10 s, the
    // next has 7 s left.
    const QDeadlineTimer deadline(timeoutMs);
    QUrl logical = request.url;
    const QString originalHost = logical.host().toLower();
    const QByteArray& method = request.method;

    // Hop 0 is the original request, so up to kMaxRedirects + 1 requests are sent.
    for (int hop = 0; hop <= HttpTransfer::kMaxRedirects; ++hop) {
        // Runs again for each redirect target, before its request is made.
        const PublicHostGuard::Verdict verdict = PublicHostGuard::check(logical);
        if (verdict != PublicHostGuard::Verdict::Allowed) {
            result.error = QStringLiteral("refused %1: %2")
                               .arg(logical.toDisplayString(), PublicHostGuard::describe(verdict));
            return result;
        }
        if (HttpTransfer::isStopped()) {
            result.error = QStringLiteral("the process is ending");
            return result;
        }
        if (deadline.hasExpired()) {
            result.timedOut = true;
            result.error = QStringLiteral("The request timed out.");
            return result;
        }
        QNetworkRequest wire = wireRequest(request, logical, logical.host().toLower() == originalHost);
        // At least 1 ms, because Qt takes 0 as no timeout.
        wire.setTransferTimeout(int(qMax<qint64>(1, deadline.remainingTime())));

        QNetworkReply* reply = method == "HEAD"  ? manager.head(wire)
                             : method == "GET" ? manager.get(wire)
                                               : manager.sendCustomRequest(wire, method);
        // With a bounded buffer Qt waits for the handler to read, so a large response does not
        // pile up in memory before the cap is checked.
        reply->setReadBufferSize(kReadChunk);
        QByteArray body;
        bool tooLarge = false;
        bool timedOut = false;
        QEventLoop loop;
        // The loop is the context object of these handlers. It is destroyed before the locals they
        // capture by reference, which ends the connections in time.
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            while (reply->bytesAvailable() > 0 && !tooLarge) {
                const QByteArray chunk = reply->read(kReadChunk);
                // Checked before appending, so body stays within the cap. With a cap of 1,048,576,
                // four full chunks of 262,144 fit exactly and one more byte aborts.
                if (body.size() + chunk.size() > maxBytes) {
                    tooLarge = true;
                    body.clear();
                    reply->abort();
                    return;
                }
                body.append(chunk);
            }
        });
        // An abort also emits finished, so the size, timeout and stop handlers end the wait this
        // way too.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            reply->abort();
        });
        timer.start(int(qMax<qint64>(1, deadline.remainingTime())));
        // The process ending aborts the exchange within a moment.
        bool stopped = false;
        QTimer stopWatch;
        QObject::connect(&stopWatch, &QTimer::timeout, &loop, [&] {
            if (HttpTransfer::isStopped() && !stopped) {
                stopped = true;
                reply->abort();
            }
        });
        stopWatch.start(kStopCheckMs);
        // If the reply has already finished, its signal is past and the loop would have nothing to
        // end it.
        if (!reply->isFinished()) {
            loop.exec();
        }
        timer.stop();
        stopWatch.stop();
        // Data can remain unread when the reply finishes; it is held to the same cap.
        if (!tooLarge && reply->bytesAvailable() > 0) {
            const QByteArray rest = reply->readAll();
            if (body.size() + rest.size() > maxBytes) {
                tooLarge = true;
                body.clear();
            } else {
                body.append(rest);
            }
        }

        // Copied out before the reply is handed over for deletion.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = reply->error();
        const QString errorText = reply->errorString();
        const QByteArray location = reply->rawHeader("Location");
        const QString rawType = QString::fromLatin1(reply->rawHeader("Content-Type")).trimmed();
        reply->deleteLater();

        // The own aborts are judged before the reply's error, where they would show up as a mere
        // cancellation.
        if (tooLarge) {
            result.tooLarge = true;
            result.error = QStringLiteral("The response exceeds %1 bytes.").arg(maxBytes);
            return result;
        }
        if (stopped) {
            result.error = QStringLiteral("the process is ending");
            return result;
        }
        if (timedOut) {
            result.timedOut = true;
            result.error = QStringLiteral("The request timed out.");
            return result;
        }
        if (status >= 300 && status < 400 && !location.isEmpty()) {
            // Resolved against the logical address, so a relative Location such as "/next" keeps
            // the logical host even when an override was used.
            const QUrl next = logical.resolved(QUrl::fromEncoded(location));
            const QString scheme = next.scheme().toLower();
            if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
                result.error = QStringLiteral("redirect to an unsupported address refused: %1")
                                   .arg(next.toDisplayString());
                return result;
            }
            logical = next;
            continue;
        }
        // Qt numbers content and server errors from ContentAccessDenied upward; connection and
        // proxy errors lie below. A 404 thus counts as a completed exchange, with its status and
        // body.
        if (status == 0 || (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)) {
            // No HTTP response at all (connection, TLS or protocol failure).
            result.error = errorText;
            return result;
        }
        result.completed = true;
        result.status = status;
        result.body = body;
        // The logical address of the last hop, not an override's endpoint.
        result.finalUrl = logical;
        result.rawContentType = rawType;
        result.contentType = rawType.section(QLatin1Char(';'), 0, 0).trimmed();
        return result;
    }
    // Reached when the last permitted hop also answered with a redirect.
    result.error = QStringLiteral("too many redirects");
    return result;
}
