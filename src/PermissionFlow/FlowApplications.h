#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The applications the guide offers to drag. Here an application is its
// desktop entry (a ".desktop" file, any case) or an executable program file;
// every other address is not one. Two addresses are the same application
// when their cleaned paths are equal as text.
namespace FlowApplications {

// The address as a file address with "." and ".." resolved; nothing for an
// address that is not an absolute local path.
std::optional<QUrl> standardized(const QUrl& url);

// Whether the cleaned address names an application (see above).
bool isApplication(const QUrl& url);

// The applications among `urls`, cleaned, each once, in first-seen order.
QList<QUrl> uniqueAppURLs(const QList<QUrl>& urls);

// Pelu's own application: its desktop entry "<app id>.desktop" in the
// applications folder of the XDG data folders, else its program file.
QUrl ownApplicationURL();

// What a card calls the application: a desktop entry's Name (in the given
// language where the entry has one), else the file name without its
// extension.
QString displayName(const QUrl& url, const std::optional<QString>& language = std::nullopt);

// The application's icon: a desktop entry's Icon (a theme name or a file),
// Pelu's own icon for Pelu, else the generic application icon.
QImage icon(const QUrl& url, int size);

}  // namespace FlowApplications
