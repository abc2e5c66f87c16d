/*
 * Fills a link clip's detail view with either a live web view or a "no content" placeholder. The
 * choice is made once, in the constructor, and the chosen widget becomes the only one in a layout
 * without margins.
 */
#include "Views/Cards/ClipRecordDetailLinkContent.h"

#include "Utils/L10n.h"
#include "Views/Cards/ClipRecordDetailPlaceholder.h"
#include "Views/Cards/ClipRecordDetailURLWebView.h"

#include <QVBoxLayout>

bool ClipRecordDetailLinkContent::isLoadable(const std::optional<QUrl>& url) {
    // The order matters, as the optional must hold a value before it is read. A mailto address
    // fails here because it has no host.
    if (!url || !url->isValid() || url->host().isEmpty()) {
        return false;
    }
    const QString scheme = url->scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

ClipRecordDetailLinkContent::ClipRecordDetailLinkContent(const std::optional<QUrl>& url, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ClipRecordDetailLinkContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (isLoadable(url)) {
        auto* web = new ClipRecordDetailURLWebView(this);
        web->update(*url);
        body_ = web;
    } else {
        body_ = new ClipRecordDetailPlaceholder(QStringLiteral("link"),
                                                L10n::shared().text(QStringLiteral("card.detail.no_content")), this);
    }
    layout->addWidget(body_);
}
