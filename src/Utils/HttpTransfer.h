#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

// One blocking HTTP exchange for link enrichment, run in the calling thread
// with its own network manager and event loop. Redirects are followed by hand
// (http and https only, at most ten hops), and every hop passes the public-host
// guard first. The body is read up to a cap; a longer body aborts the transfer.
class HttpTransfer {
public:
    struct Result {
        bool completed = false;  // a response arrived and was read whole
        int status = 0;
        QByteArray body;
        QUrl finalUrl;           // the address the response came from
        QString contentType;     // MIME type without parameters, as sent
        QString rawContentType;  // the Content-Type header as sent
        bool tooLarge = false;
        bool timedOut = false;
        QString error;  // why the transfer did not complete

        bool isSuccess() const { return completed && status >= 200 && status < 300; }
        bool isDocument() const { return completed && status < 400; }
    };

    static constexpr qint64 kDefaultMaxBytes = 16 * 1024 * 1024;
    static constexpr int kMaxRedirects = 10;

    // `timeoutMs` bounds the whole exchange, redirects included.
    static Result perform(const QNetworkRequest& request, const QByteArray& method, int timeoutMs,
                          qint64 maxBytes = kDefaultMaxBytes);
};
