#pragma once

#include <QString>

namespace pelutest {

// A test process's own folder in the temporary folder, "pelu-test-XXXXXX",
// that nothing leaves behind: removed as the process ends, whether it
// returns from main, calls exit(), or is ended by a signal it can catch
// (ended at once, the programs it started are told to end too). A process
// that is killed outright leaves it, and the next test process, or the
// sweep at the end of a test run, removes it. A folder is owned by the
// process that made it, for as long as that process (or a fork of it) runs:
// it holds a lock on the folder, and a folder nobody holds a lock on is
// left over.

// Makes such a folder in `base`; empty when it cannot.
QString makeOwnedFolder(const QString& base);

// Removes this process's folder now; a fork of the process leaves it alone.
void removeOwnedFolder();

// Removes the folders in `base` that were left over by test processes that
// are gone, and returns how many. Those of running test processes stay.
int sweepLeftoverFolders(const QString& base);

}  // namespace pelutest
