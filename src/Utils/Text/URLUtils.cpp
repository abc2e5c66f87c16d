/*
 * Builds short display texts from the parts of a parsed URL.
 */
#include "Utils/Text/URLUtils.h"

namespace URLUtils {

namespace {

QString hostPort(const QUrl& url) {
    QString text = url.host();
    if (text.startsWith(QLatin1String("www."))) {
        text.remove(0, 4);
    }
    // port() is -1 when the URL names no port, so a default port is not added.
    if (url.port() >= 0) {
        text += QLatin1Char(':') + QString::number(url.port());
    }
    return text;
}

}  // namespace

QString displayHostPort(const QUrl& url) {
    if (url.host().isEmpty()) {
        return {};
    }
    return hostPort(url);
}

// Without a host the path stands alone, where displayHostPort gives an empty text.
QString displayHostPortWithPath(const QUrl& url) {
    QString text = hostPort(url);
    const QString path = url.path(QUrl::FullyDecoded);
    if (path != QLatin1String("/")) {
        text += path;
    }
    return text;
}

}  // namespace URLUtils
