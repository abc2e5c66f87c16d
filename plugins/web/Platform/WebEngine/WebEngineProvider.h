#pragma once

#include "Platform/WebEngine/WebEngineComponents.h"

#include <QObject>

// What the web engine module provides: the off-screen page reader and the detail
// popover's web views.
class WebEngineProvider : public QObject, public WebEngineComponents {
    Q_OBJECT
    Q_INTERFACES(WebEngineComponents)
public:
    // Prepares the engine for a process that did not link it: the engine's
    // switches are set and our scheme is declared before any engine object
    // exists, and its views are drawn by Qt Quick's software renderer (the
    // process has no shared GL context).
    WebEngineProvider();

    std::optional<PageSnapshot> readPage(const QUrl& url, int timeoutMs, int boundMs) override;
    void stopReading() override;
    QWidget* createClipHTMLView(const QString& html, std::optional<QColor> backgroundColor,
                                std::optional<ColorScheme> colorScheme, bool isMonospaced,
                                bool usesAdaptiveDefaultForegroundColor, QWidget* parent) override;
    QWidget* createLinkPageView(const QUrl& url, QWidget* parent) override;
};
