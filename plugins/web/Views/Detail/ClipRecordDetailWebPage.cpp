/*
 * Builds a page on the shared profile of its mode and answers what its content asks for:
 * permissions and full screen are refused, navigations are judged by mode, and no new window is
 * made.
 */
#include "Views/Detail/ClipRecordDetailWebPage.h"

#include "Views/Detail/ClipRecordDetailWebProfile.h"

#include <QColor>
#include <QWebEngineFullScreenRequest>

ClipRecordDetailWebPage::ClipRecordDetailWebPage(ClipRecordDetailWebRequestGuard::Mode mode, QObject* parent)
    : QWebEnginePage(ClipRecordDetailWebProfile::profile(mode), parent), mode_(mode) {
    setBackgroundColor(QColor(Qt::transparent));
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
}

bool ClipRecordDetailWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    // Stricter than the request guard: a data: frame inside the clip is refused here, though the
    // guard would let its request through.
    if (mode_ == ClipRecordDetailWebRequestGuard::Mode::clipHTML) {
        return isMainFrame && url == ownUrl_;
    }
    // A data: address passes isAllowed, so the second test keeps it out of the main frame while
    // subframes may still use it.
    return ClipRecordDetailWebRequestGuard::isAllowed(mode_, url) &&
           (url.scheme() != QLatin1String("data") || !isMainFrame);
}

QWebEnginePage* ClipRecordDetailWebPage::createWindow(WebWindowType) { return nullptr; }
