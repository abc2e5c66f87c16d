#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace pelutest {

// A private D-Bus session bus for one test process. Without one, Qt and the
// GTK programs under test would each start a bus of their own for the display
// at the same moment ("autolaunch"), and Qt can wait forever on a bus that
// never answers.
//
// The bus runs on a configuration of its own, not the machine's session one:
// it listens in a folder of its own and starts only the services written to
// its own service folder (offer, offerInstalled). A file manager, notification
// daemon or accessibility bus installed on the machine is never started for a
// test, so a test's result does not depend on what the desktop has installed.
// Every service it starts ends with it, and with the test process.
class SessionBus {
public:
    SessionBus() = default;
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Returns whether a bus runs.
    bool start();
    // Ends the bus and every service it started, and returns once they are gone.
    void stop();

    // The address to reach the bus at; once it is stopped, or when it never
    // started, the absent one.
    QByteArray address() const;
    // An address where no bus listens, so that asking for it fails at once.
    static QByteArray absentAddress();

    // Lets the bus start `command` when a client asks for `name`. A service
    // the bus started ends with it.
    bool offer(const QString& name, const QString& command);
    // Offers `name` with the command the machine's own service file for it
    // runs; false when no such service is installed.
    bool offerInstalled(const QString& name);

    // The folder that holds the bus's socket, configuration and service files.
    QString folder() const { return folder_; }

private:
    bool prepareFolder();
    QString serviceFolder() const;

    pid_t pid_ = -1;
    QString folder_;
    QByteArray address_;
};

}  // namespace pelutest
