#pragma once

#include <QByteArray>

#include <chrono>
#include <sys/types.h>

namespace pelutest {

// Makes this process the one that the programs started under it come to when
// the program that started them ends first: a program that leaves its parent
// to run in the background, or a service whose bus has ended. They are then
// this process's own to end and to reap.
void adoptOrphans();

// Ends a process group (a program the tests started in a group of its own,
// with everything it started in turn): asks it to end, ends what is still
// there a few seconds later, and returns once the whole group is gone.
void endProcessGroup(pid_t group);

// Ends every program still running under this process, started by it or
// come to it (see adoptOrphans), and returns once they are gone. Called as a
// test process ends, so that none of its programs outlives it.
void endChildren();

// The first line a program started by a test writes to the pipe `fd` (its
// display number, its address), without the line's end; what came when the
// pipe closed or `timeout` ran out without a whole line. Closes `fd`.
QByteArray readFirstLine(int fd, std::chrono::milliseconds timeout);

}  // namespace pelutest
