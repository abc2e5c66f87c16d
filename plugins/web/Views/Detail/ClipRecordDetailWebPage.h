#pragma once

#include "Views/Detail/ClipRecordDetailWebRequestGuard.h"

#include <QUrl>
#include <QWebEnginePage>

// A page of the detail popover. Clip HTML stays on its own page: no
// navigation away, no new windows, every permission refused. A live link page
// follows http and https addresses only.
class ClipRecordDetailWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    ClipRecordDetailWebPage(ClipRecordDetailWebRequestGuard::Mode mode, QObject* parent);

    // The one address a clip HTML page may show.
    void setOwnUrl(const QUrl& url) { ownUrl_ = url; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    ClipRecordDetailWebRequestGuard::Mode mode_;
    QUrl ownUrl_;
};
