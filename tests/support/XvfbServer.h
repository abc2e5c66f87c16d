#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace pelutest {

// A private X server for one test process: Xvfb on a display it picks itself.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts Xvfb with one screen of the given size, held keys not repeated;
    // returns false on failure. Extra arguments come last, so
    // "-extension NAME" turns one off.
    bool start(int width = 1440, int height = 900, const QStringList& extraArguments = {});
    void stop();

    // ":N" once started.
    QString display() const { return display_; }

private:
    pid_t pid_ = -1;
    QString display_;
};

// Turns the repeat of held keys on or off for the X server on `display`
// (the test's own when empty). A test holds a key a tenth of a second by the
// clock of another process; on a loaded machine that hold can stretch past
// the repeat delay and type the key twice. Our servers start with it off; a
// test of held keys turns it on.
bool setKeyRepeat(bool on, const QString& display = {});

// Starts a helper program (window manager, tray host) on the given display
// and stops it when destroyed.
class BackgroundProgram {
public:
    BackgroundProgram() = default;
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool start(const QString& program, const QStringList& arguments);
    void stop();
    bool running() const { return pid_ > 0; }
    // The program's process id (its process group's too); -1 when not started.
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

}  // namespace pelutest
