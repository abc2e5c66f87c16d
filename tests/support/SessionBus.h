#pragma once

#include <sys/types.h>

namespace pelutest {

// A private D-Bus session bus for one test process, named in
// DBUS_SESSION_BUS_ADDRESS for it and every program it starts. Without one,
// Qt and the GTK programs under test would each start a bus of their own for
// the display at the same moment ("autolaunch"), and Qt can wait forever on a
// bus that never answers. When no bus can be started, the address names one
// that does not exist, so that asking for it fails at once.
class SessionBus {
public:
    SessionBus() = default;
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Returns whether a bus runs.
    bool start();
    void stop();

private:
    pid_t pid_ = -1;
};

}  // namespace pelutest
