#pragma once

#include <QString>
#include <QUrl>

// Web addresses as the link views show them.
namespace URLUtils {

// The host without a leading "www.", then ":" and the port when there is one;
// an empty text when the address has no host.
QString displayHostPort(const QUrl& url);

// The same, followed by the decoded path unless the path is exactly "/".
QString displayHostPortWithPath(const QUrl& url);

}  // namespace URLUtils
