/*
 * Fills itself with a single child chosen at construction: a web page view when the address is
 * loadable and the web engine components are there, otherwise the link placeholder.
 */
#include "Views/Detail/ClipRecordDetailLinkContent.h"

#include "Platform/WebEngine/WebEngineComponents.h"
#include "Platform/WebEngine/WebEngineModule.h"
#include "Utils/Localization/L10n.h"
#include "Views/Detail/ClipRecordDetailPlaceholder.h"

#include <QVBoxLayout>

bool ClipRecordDetailLinkContent::isLoadable(const std::optional<QUrl>& url) {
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
    // The components are asked for only when the address is loadable.
    WebEngineComponents* engine = isLoadable(url) ? WebEngineModule::components() : nullptr;
    if (engine) {
        body_ = engine->createLinkPageView(*url, this);
    } else {
        body_ = new ClipRecordDetailPlaceholder(QStringLiteral("link"),
                                                L10n::shared().text(QStringLiteral("card.detail.no_content")), this);
    }
    layout->addWidget(body_);
}
