#include "Platform/WebEngine/WebEngineProvider.h"

#include "Utils/WebPageReader.h"
#include "Views/Cards/ClipRecordDetailHTMLSchemeHandler.h"
#include "Views/Cards/ClipRecordDetailHTMLWebView.h"
#include "Views/Cards/ClipRecordDetailURLWebView.h"

#include <QQuickWindow>

WebEngineProvider::WebEngineProvider() {
    ClipRecordDetailHTMLSchemeHandler::registerScheme();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

std::optional<WebEngineComponents::PageSnapshot> WebEngineProvider::readPage(const QUrl& url, int timeoutMs,
                                                                           int boundMs) {
    return WebPageReader::read(url, timeoutMs, boundMs);
}

QWidget* WebEngineProvider::createClipHTMLView(const QString& html, std::optional<QColor> backgroundColor,
                                             std::optional<ColorScheme> colorScheme, bool isMonospaced,
                                             bool usesAdaptiveDefaultForegroundColor, QWidget* parent) {
    auto* view = new ClipRecordDetailHTMLWebView(parent);
    view->update(html, backgroundColor, colorScheme, isMonospaced, usesAdaptiveDefaultForegroundColor);
    return view;
}

QWidget* WebEngineProvider::createLinkPageView(const QUrl& url, QWidget* parent) {
    auto* view = new ClipRecordDetailURLWebView(parent);
    view->update(url);
    return view;
}
