#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

// Serves the detail popover's clip HTML pages under our own scheme
// ("pelu-clip://page/<token>"), so a page of any size can be shown (a page
// handed over as a data address stops at 2 MB). Only published pages are
// served; any other address of the scheme fails.
class ClipRecordDetailHTMLSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static const QByteArray& schemeName();
    // Declares the scheme to the web engine; call once at start, before any
    // web engine object exists.
    static void registerScheme();

    static ClipRecordDetailHTMLSchemeHandler& shared();

    // Makes the page reachable and returns its address.
    QUrl publish(const QString& page);
    void withdraw(const QUrl& url);
    bool isPublished(const QUrl& url) const;

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    explicit ClipRecordDetailHTMLSchemeHandler(QObject* parent);

    mutable QMutex mutex_;
    QHash<QString, QByteArray> pages_;
};
