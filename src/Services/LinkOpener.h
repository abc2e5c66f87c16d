#pragma once

#include <QUrl>

// Opens the application's own addresses (its website, the feedback mail, the
// privacy policy) with the desktop's default application. Where none opens
// the address a tray notice says so, naming it, so the press is not lost
// silently. Main thread.
namespace LinkOpener {
bool open(const QUrl& url);
}  // namespace LinkOpener
