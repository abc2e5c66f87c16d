#pragma once

// Every program that Pelu, or a library in it, starts begins with the stop
// signals open and SIGPIPE at its default, as a session starts a program,
// whatever call starts it.
//
// Pelu keeps the stop signals blocked on every thread but the one that takes
// them (see PeluApp), and a new process inherits the mask of the thread that
// made it. A fork handler opens them after fork(), but a library may set its
// saved mask back in the child before its exec (libdbus does, as it starts
// the session bus for a display that has none), and QProcess, posix_spawn
// (which GLib uses) and a child made by vfork or clone run no fork handler at
// all. So this executable stands in front of the C library's own functions
// that start a program (the executables that hold the core export these
// names, so that every library's call reaches them first):
//
// - execve, execv, execvp, execvpe, execl, execlp, execle, fexecve and
//   execveat open the stop signals in the process that is about to become
//   the program, as the last step before it does, and restore its mask when
//   the exec fails;
// - posix_spawn and posix_spawnp give the program the caller's mask without
//   the stop signals, through the attributes they pass on, and leave a
//   SIGHUP that nohup made Pelu ignore ignored, where the caller sets the
//   signals back to their defaults.
//
// The threads keep their mask, and the one thread still takes the stop
// signals alone. glibc's system and popen start /bin/sh through a spawn of
// their own that cannot be reached from here; the shell (dash) clears the
// mask it inherits as it starts.
//
// SIGPIPE is caught by a handler that does nothing: a write to a pipe or
// socket whose other end is gone fails with EPIPE rather than ending Pelu,
// and since an exec sets a caught signal back to its default (an ignored one
// stays ignored), every program Pelu starts gets the default.
namespace ChildSignals {

// Catches SIGPIPE, and looks up the C library's functions that the ones
// above hand on to. Once, before any other thread starts; again is harmless.
void prepare();

}  // namespace ChildSignals
