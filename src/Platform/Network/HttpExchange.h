#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

// An HTTP request and what came of it, as plain values: the core describes
// its fetches with these and the network module carries them out, so nothing
// outside the module needs the network library.
struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    // Raw headers, sent in this order.
    QList<std::pair<QByteArray, QByteArray>> headers;

    explicit HttpRequest(const QUrl& address = QUrl()) : url(address) {}

    // Replaces any header of that name (names compare without case); a null
    // value removes it.
    void setHeader(const QByteArray& name, const QByteArray& value) {
        headers.removeIf([&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (!value.isNull()) {
            headers.append({name, value});
        }
    }
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
};

struct HttpResult {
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
