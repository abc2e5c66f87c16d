#include "Platform/WebEngine/WebEngineProvider.h"

#include "Utils/Enrichment/WebPageReader.h"
#include "Views/Detail/ClipRecordDetailHTMLSchemeHandler.h"
#include "Views/Detail/ClipRecordDetailHTMLWebView.h"
#include "Views/Detail/ClipRecordDetailURLWebView.h"

#include "Utils/Enrichment/WebPageMetadataFetcher.h"

#include <QOpenGLContext>
#include <QQuickWindow>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

WebEngineProvider::WebEngineProvider() {
    WebPageMetadataFetcher::prepareProcess();
    ClipRecordDetailHTMLSchemeHandler::registerScheme();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The engine reads the format of the application's shared GL context
    // while it starts, even with the GPU off, and has none to read in a
    // process that did not ask for one. It gets a context that is never
    // created: nothing here draws with GL.
    if (!QOpenGLContext::globalShareContext()) {
        static QOpenGLContext* const neverCreated = new QOpenGLContext;
        qt_gl_set_global_share_context(neverCreated);
    }
}

std::optional<WebEngineComponents::PageSnapshot> WebEngineProvider::readPage(const QUrl& url, int timeoutMs,
                                                                           int boundMs) {
    return WebPageReader::read(url, timeoutMs, boundMs);
}

void WebEngineProvider::stopReading() { WebPageReader::stopAll(); }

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
