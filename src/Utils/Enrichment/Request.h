#pragma once

#include "Platform/Network/HttpExchange.h"
#include "Utils/Html/HtmlDocument.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The HTTP fetches shared by link enrichment. Every call blocks the calling
// thread (a background job, never the GUI thread), never throws, and answers
// any failure with nothing and one log line.
class Request {
public:
    static constexpr int kPageTimeoutMs = 10'000;
    static constexpr int kImageTimeoutMs = 60'000;
    static constexpr qint64 kMaxPageBytes = 2'097'152;
    static constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;

    // A page parsed as HTML, with the address it was finally served from as
    // base. None for an error status (400 and above), a body over 2 MiB or a
    // body that is not UTF-8.
    static std::optional<HtmlDocument> fetchHTML(const QString& url);
    // An image (ICO converted to PNG); "http://" addresses are upgraded to
    // https, relative ones resolved against the base. None unless the answer
    // is a 2xx status.
    static std::optional<QByteArray> fetchImage(const QString& url, const std::optional<QString>& baseURL);
    // Sends a prepared request; `timeoutSeconds` bounds the wait (a minute
    // when it is not a number of seconds below ten minutes). None for a failed
    // transfer or an error status (400 and above).
    static std::optional<QByteArray> fetch(const HttpRequest& request, double timeoutSeconds,
                                           qint64 maxBytes = kMaxImageBytes);

    static QString resolveAbsoluteURL(const QString& address, const std::optional<QString>& baseURL);
    // Whether a text parses as an address ("URL(string:)" rules: no blanks or
    // other characters that need escaping).
    static bool isParsableURL(const QString& text);
};
