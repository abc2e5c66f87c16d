#pragma once

#include <QString>
#include <QUrl>

// Values needed all over the application. Each is computed once, on first use.
namespace Constants {

// The built-in identifier, used whenever the build carries none of its own.
inline constexpr const char* fallbackAppId = "com.bramblewick.pelu";

// The application's identifier: the build's own (PELU_BUNDLE_IDENTIFIER), else
// "com.bramblewick.pelu". It prefixes log categories, private clipboard types
// and the support folder.
QString appId();

// `buildValue` when it is a usable identifier, else the fallback.
QString appIdOr(const QString& buildValue);

// The application's support folder: $XDG_DATA_HOME (or ~/.local/share) joined
// with the application id. It holds "Data", "PasteboardImages" and
// "LinkFavicons", which their owners create; this only names the path.
QString appSupportURL();

// Outbound addresses (configuration; a build may override them with
// PELU_WEBSITE_URL and PELU_SUPPORT_EMAIL).
QUrl websiteURL();
QUrl supportEmailURL();
// The website address followed by "/privacy-policy".
QUrl privacyPolicyURL();

}  // namespace Constants
