#pragma once

#include <QString>
#include <chrono>
#include <functional>

namespace pelutest {

// Points HOME and the XDG folders of this process at a fresh temporary
// folder, so tests never touch the user's settings or store. Call before
// the Qt application object exists.
void isolateUserFolders();

// The temporary folder that isolateUserFolders() made.
QString isolatedRoot();

// Runs the event loop until the predicate holds or the time is up. The
// bound is only for a fault: a loaded machine (a sanitizer build beside
// other work) may take many seconds for what takes a moment here.
bool waitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace pelutest
