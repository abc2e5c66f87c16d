/*
 * Judges each request of a profile by its scheme or, for clip HTML, by whether the scheme handler
 * has published the address. Refused requests are counted and blocked. Live link pages use the
 * same static test for their navigations.
 */
#include "Views/Detail/ClipRecordDetailWebRequestGuard.h"

#include "Views/Detail/ClipRecordDetailHTMLSchemeHandler.h"

#include <QUrl>

ClipRecordDetailWebRequestGuard::ClipRecordDetailWebRequestGuard(Mode mode, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), mode_(mode) {}

bool ClipRecordDetailWebRequestGuard::isAllowed(Mode mode, const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    switch (mode) {
    case Mode::clipHTML:
        return scheme == QLatin1String("data") || ClipRecordDetailHTMLSchemeHandler::shared().isPublished(url);
    case Mode::liveLink:
        return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
               scheme == QLatin1String("data") || scheme == QLatin1String("blob");
    }
    // Reached only by a mode value outside the enum, which is refused.
    return false;
}

void ClipRecordDetailWebRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!isAllowed(mode_, info.requestUrl())) {
        // Relaxed order is enough, as the count guards no other data.
        blocked_.fetchAndAddRelaxed(1);
        info.block(true);
    }
}
