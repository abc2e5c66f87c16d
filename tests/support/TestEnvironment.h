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

// Runs the event loop until the predicate holds or the time is up.
bool waitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

}  // namespace pelutest
