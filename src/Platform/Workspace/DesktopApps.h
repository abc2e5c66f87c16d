#pragma once

#include <QByteArray>
#include <QString>

// The desktop's default applications, as GIO knows them (the MIME and URI
// scheme associations of the user's desktop). libgio is opened the first
// time one of these is asked for, so a process that never opens a file with
// its default application does not map it. Without libgio nothing is
// launched and no name is known.
namespace DesktopApps {

// Whether libgio and the functions used here could be loaded.
bool isAvailable();

// Opens the URI with the default application of its type or scheme. False
// when that failed; the reason then goes to *error. A startup notification id
// that is not empty reaches the application as DESKTOP_STARTUP_ID.
bool launchDefault(const QByteArray& uri, QString* error, const QString& startupId = QString());
// The name of the application that opens this local file by default
// (guessed from its name), or of the default handler of a URI scheme;
// empty when there is none.
QString defaultNameForFile(const QByteArray& localPath);
QString defaultNameForScheme(const QByteArray& scheme);

}  // namespace DesktopApps
