#pragma once

// Every program that Pelu, or a library in it, starts begins with the stop
// signals open and at their defaults (SIGHUP ignored when Pelu was started
// with it ignored, by nohup), and SIGPIPE at its default, as a session starts
// a program, whatever call starts it and whatever the library set its
// signals to before the exec.
//
// Pelu keeps the stop signals blocked on every thread but the one that takes
// them (see PeluApp), and a new process inherits the mask of the thread that
// made it, and the dispositions: Pelu's handler on the stop signals, and
// SIGPIPE ignored, as Qt sets it for the whole process at its first write to
// a socket. A library may set its saved mask back in the child before its
// exec (libdbus does, as it starts the session bus for a display that has
// none), or every signal to its default (the web engine does), and QProcess,
// posix_spawn (which GLib uses) and a child made by vfork or clone run no
// fork handler at all. So this executable stands in front of the C library's
// own functions that start a program (the executables that hold the core
// export these names, so that every library's call reaches them first):
//
// - execve, execv, execvp, execvpe, execl, execlp, execle, fexecve and
//   execveat, as the last step in the process that is about to become the
//   program, set the stop signals and SIGPIPE to their defaults (SIGHUP to
//   ignored under nohup), and only then open the stop signals, so that one
//   sent before the exec ends that process rather than running Pelu's
//   handler there; when the exec fails they set back what was there;
// - posix_spawn and posix_spawnp give the program the caller's mask without
//   the stop signals, and the stop signals and SIGPIPE at their defaults
//   (an ignored SIGHUP left ignored), through the attributes they pass on;
// - system and popen, whose spawn cannot be reached from here, open the stop
//   signals on the calling thread for the call and catch SIGPIPE rather than
//   ignore it (the shell they start gets the thread's mask, and an ignored
//   signal stays ignored, a caught one goes back to its default);
// - after fork(), the child sets the stop signals to their defaults and
//   opens them, for a child that runs on without an exec.
//
// The threads keep their mask, and the one thread still takes the stop
// signals alone.
//
// SIGPIPE is caught by a handler that does nothing: a write to a pipe or
// socket whose other end is gone fails with EPIPE rather than ending Pelu.
//
// The web engine's helpers set SIGHUP back to its default themselves once
// started; under nohup Pelu has them started through a program of its own
// that keeps it ignored (src/WebEngineProcess/main.cpp).
namespace ChildSignals {

// Catches SIGPIPE, notes whether SIGHUP is ignored (nohup), sets up the
// fork handler, and looks up the C library's functions that the ones above
// hand on to. Once, before any other thread starts; again notes SIGHUP anew.
void prepare();

}  // namespace ChildSignals
