/*
 * Keeps HTML pages in memory under random tokens and serves them to the web engine by address.
 * publish() stores a page and returns its address, requestStarted() looks the token up when the
 * engine asks for it, and withdraw() forgets it. One mutex guards the table these share.
 */
#include "Views/Detail/ClipRecordDetailHTMLSchemeHandler.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QUuid>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

const QByteArray& ClipRecordDetailHTMLSchemeHandler::schemeName() {
    static const QByteArray name("pelu-clip");
    return name;
}

void ClipRecordDetailHTMLSchemeHandler::registerScheme() {
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    QWebEngineUrlScheme scheme(schemeName());
    // Host syntax gives an address a host but no port: "page" is the host and the token is the
    // path.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so the page counts as a secure context; no local access: the
    // page cannot reach file: addresses.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

ClipRecordDetailHTMLSchemeHandler& ClipRecordDetailHTMLSchemeHandler::shared() {
    // Owned by the application object, which must exist before the first call.
    static auto* handler = new ClipRecordDetailHTMLSchemeHandler(qApp);
    return *handler;
}

ClipRecordDetailHTMLSchemeHandler::ClipRecordDetailHTMLSchemeHandler(QObject* parent)
    : QWebEngineUrlSchemeHandler(parent) {}

QUrl ClipRecordDetailHTMLSchemeHandler::publish(const QString& page) {
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QMutexLocker lock(&mutex_);
    // A byte-order mark tells the engine the page is UTF-8.
    pages_.insert(token, QByteArray("\xEF\xBB\xBF") + page.toUtf8());
    return QUrl(QString::fromLatin1(schemeName()) + QStringLiteral("://page/") + token);
}

void ClipRecordDetailHTMLSchemeHandler::withdraw(const QUrl& url) {
    QMutexLocker lock(&mutex_);
    // The path is "/" and the token, so mid(1) gives the key; an unknown token removes nothing.
    pages_.remove(url.path().mid(1));
}

bool ClipRecordDetailHTMLSchemeHandler::isPublished(const QUrl& url) const {
    QMutexLocker lock(&mutex_);
    return url.scheme() == QLatin1String(schemeName()) && url.host() == QLatin1String("page") &&
           pages_.contains(url.path().mid(1));
}

void ClipRecordDetailHTMLSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    QByteArray bytes;
    {
        QMutexLocker lock(&mutex_);
        if (url.host() != QLatin1String("page") || !pages_.contains(url.path().mid(1))) {
            lock.unlock();
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // Holds its own reference to the bytes, so a withdraw() after the lock is released does
        // not disturb this reply.
        bytes = pages_.value(url.path().mid(1));
    }
    // The engine reads the buffer after this method returns, so the job owns it.
    auto* buffer = new QBuffer(job);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html"), buffer);
}
