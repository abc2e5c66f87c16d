#pragma once

#include "Base/ColorScheme.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <optional>

class QWidget;

// What the web engine does for us. It lives in a module of its own that is
// loaded on first use (see WebEngineModule), so a process that never shows a
// web page never maps the engine or the graphics stack it drags in.
class WebEngineComponents {
public:
    // What an off-screen page gave: its document and the meta script's answer
    // (empty texts when nothing could be read).
    struct PageSnapshot {
        bool loaded = false;
        QString html;
        QString metaJson;
    };

    virtual ~WebEngineComponents() = default;

    // Loads the page off-screen, lets its own scripts run, then reads the
    // document and the meta script's answer. Blocks; callable from any
    // thread (the page lives on the GUI thread). None when the GUI thread
    // did not answer within `boundMs`.
    virtual std::optional<PageSnapshot> readPage(const QUrl& url, int timeoutMs, int boundMs) = 0;
    // The process is ending: every page being read is dropped (its reader
    // gets none at once) and every later read gets none. On the GUI thread;
    // the pages go with the next deferred deletions.
    virtual void stopReading() = 0;

    // The detail popover's views: clip HTML in its generated page, and the
    // live page behind a link.
    virtual QWidget* createClipHTMLView(const QString& html, std::optional<QColor> backgroundColor,
                                        std::optional<ColorScheme> colorScheme, bool isMonospaced,
                                        bool usesAdaptiveDefaultForegroundColor, QWidget* parent) = 0;
    virtual QWidget* createLinkPageView(const QUrl& url, QWidget* parent) = 0;
};

#define PeluWebEngineComponents_iid "com.bramblewick.pelu.WebEngineComponents/1"
Q_DECLARE_INTERFACE(WebEngineComponents, PeluWebEngineComponents_iid)
