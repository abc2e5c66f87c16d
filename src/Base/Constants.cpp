/*
 * Supplies the application id, the support folder path and the outbound addresses, each from a
 * build macro or its default. The values are function statics, so a later change of the
 * environment has no effect once they have been read.
 */
#include "Base/Constants.h"

#include <QStandardPaths>

#ifndef PELU_BUNDLE_IDENTIFIER
#define PELU_BUNDLE_IDENTIFIER ""
#endif
#ifndef PELU_WEBSITE_URL
#define PELU_WEBSITE_URL "https://pelu.bramblewick.com"
#endif
#ifndef PELU_SUPPORT_EMAIL
#define PELU_SUPPORT_EMAIL "pelu@bramblewick.com"
#endif

namespace Constants {

QString appIdOr(const QString& buildValue) {
    // The id becomes a folder name in appSupportURL(), so "..", or a value with a slash, would
    // point elsewhere. " org.example.app " is trimmed and kept; "my app" gives the fallback.
    const QString trimmed = buildValue.trimmed();
    // One path component and one label of log categories: no separators, no blanks.
    const bool usable = !trimmed.isEmpty() && trimmed != QLatin1String(".") &&
                        trimmed != QLatin1String("..") && !trimmed.contains(QLatin1Char('/')) &&
                        !trimmed.contains(QLatin1Char(' '));
    return usable ? trimmed : QString::fromLatin1(fallbackAppId);
}

QString appId() {
    static const QString value = appIdOr(QString::fromUtf8(PELU_BUNDLE_IDENTIFIER));
    return value;
}

QString appSupportURL() {
    static const QString value = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                 QLatin1Char('/') + appId();
    return value;
}

QUrl websiteURL() {
    // Strict parsing leaves a malformed override as an invalid URL instead of repairing it.
    static const QUrl value(QString::fromUtf8(PELU_WEBSITE_URL), QUrl::StrictMode);
    return value;
}

QUrl supportEmailURL() {
    static const QUrl value(QStringLiteral("mailto:") + QString::fromUtf8(PELU_SUPPORT_EMAIL), QUrl::StrictMode);
    return value;
}

QUrl privacyPolicyURL() {
    // Joined as plain text, so an override of the website address should not end in a slash.
    static const QUrl value(QString::fromUtf8(PELU_WEBSITE_URL) + QStringLiteral("/privacy-policy"),
                            QUrl::StrictMode);
    return value;
}

}  // namespace Constants
