#pragma once

#include <QString>
#include <QtGlobal>

// Startup notification ids (freedesktop.org) for programs this one asks to
// show a window. The id ends in "_TIME" and the X server time of the user's
// action, from which a window manager that prevents focus stealing learns
// that the new window answers that action and may come to the front.
namespace StartupNotification {

// A fresh id for a launch the user asked for at X server time `userTime`;
// empty when that time is unknown (0).
QString idForUserTime(quint32 userTime);

}  // namespace StartupNotification
