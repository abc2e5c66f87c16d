/*
 * Shows one live address in a web view whose page runs in liveLink mode, and starts a load only
 * when the address differs from the last.
 */
#include "Views/Detail/ClipRecordDetailURLWebView.h"

#include "Views/Detail/ClipRecordDetailWebPage.h"

#include <QNetworkRequest>
#include <QWebEngineHttpRequest>

ClipRecordDetailURLWebView::ClipRecordDetailURLWebView(QWidget* parent)
    : QWebEngineView(parent),
      page_(new ClipRecordDetailWebPage(ClipRecordDetailWebRequestGuard::Mode::liveLink, this)) {
    setObjectName(QStringLiteral("ClipRecordDetailURLWebView"));
    setPage(page_);
    setFocusPolicy(Qt::NoFocus);
}

void ClipRecordDetailURLWebView::update(const QUrl& url) {
    if (loadedURL_ == url) {
        return;
    }
    // Recorded before the load starts, so a repeat returns early even while loading.
    loadedURL_ = url;
    ++loadCount_;
    load(QWebEngineHttpRequest(url));
}
