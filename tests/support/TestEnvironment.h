#pragma once

#include <QString>
#include <chrono>
#include <functional>

namespace pelutest {

// Points HOME, the XDG folders and TMPDIR of this process at a fresh
// temporary folder, so tests never touch the user's settings or store, and
// removes what killed test processes left in the temporary folder (see
// OwnedFolder.h). Call before the Qt application object exists.
void isolateUserFolders();

// Takes away what the desktop session the tests may be started from sets for
// the programs in it: its name, Qt's and GTK's theme, scale and input method,
// its session manager and log rules. Widgets, and the desktop programs the
// tests drive, then look and behave the same whatever the desktop. A test
// process started by a test keeps what that test set for it.
void leaveDesktopSession();

// Points XDG_DATA_DIRS and XDG_CONFIG_DIRS at private folders (below
// isolatedRoot()) that hold the machine's MIME database and icon themes but
// none of its applications, default applications or settings: an
// application installed on the machine, Pelu among them, is never found. For
// tests that start no desktop program of the machine, which would want its
// installed data.
void hideInstalledApplications();

// Removes the folder that isolateUserFolders() made, as a test process ends;
// it goes too when the process ends otherwise (exit(), a signal).
void removeUserFolders();

// The temporary folder that isolateUserFolders() made.
QString isolatedRoot();

// A helper program built beside the test program, by its file name.
QString besideTests(const QString& fileName);

// Runs the event loop until the predicate holds or the time is up. The
// bound is only for a fault: a loaded machine (a sanitizer build beside
// other work) may take many seconds for what takes a moment here.
bool waitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace pelutest
