#pragma once

#include <QImage>
#include <QString>

// The desktop's notification server (org.freedesktop.Notifications on the
// session bus).
namespace DesktopNotifications {

// Asks the server to show a notification for `lifetimeMs`, without waiting
// for its answer. `image` stands beside the text when it is not null, else
// the themed icon `iconName`. Returns false when the request could not be
// sent at all (no session bus).
bool show(const QString& applicationName, const QString& title, const QString& message, const QString& iconName,
          const QImage& image, int lifetimeMs);

}  // namespace DesktopNotifications
