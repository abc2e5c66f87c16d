/*
 * Keeps the recommended applications in a function-local static, built on the first call and
 * returned by reference from then on.
 */
#include "Views/Preferences/FriendApp.h"

const QList<FriendApp>& friendApps() {
    static const QList<FriendApp> apps{
        FriendApp{QStringLiteral("Lindro - Window Organizer"),
                  QStringLiteral("Snap, tile and arrange your windows from the keyboard."),
                  QStringLiteral("Lindro"), QUrl(QStringLiteral("https://lindro.bramblewick.com"))},
    };
    return apps;
}
