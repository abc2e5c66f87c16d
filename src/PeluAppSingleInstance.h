#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// One running Pelu per user and X display: the launch that holds the lock
// file beside the socket is the running instance and listens on a local
// socket in the user's runtime folder, named after the display; a later launch
// on the same display tells it to reopen and exits. Only one process can hold
// the lock, so two launches at the same moment never both run.
class PeluAppSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit PeluAppSingleInstance(QObject* parent = nullptr);
    // Stops listening and removes the socket, unless another instance has
    // put its own in its place since, then lets the lock go.
    ~PeluAppSingleInstance() override;
    // The same, at once: a launch after it becomes the running instance.
    void release();

    // The socket's path: $XDG_RUNTIME_DIR/<application id>.<display>.instance
    // ("com.bramblewick.pelu.:0.instance"); without a display the part is left out.
    static QString serverPath();
    // The display a running application is on: its X connection's, else $DISPLAY.
    static QString currentDisplayName();
    // One key per X display: ":0", ":0.0" and "unix:0" give ":0"; empty
    // when the name has no display number.
    static QString displayKey(const QString& displayName);

    // The lock file beside the socket: serverPath() followed by ".lock".
    static QString lockPath();

    // True when another instance answered and was asked to reopen.
    static bool notifyRunningInstance(int timeoutMs = 1000);

    enum class Claim {
        held,           // this object holds the lock now
        heldElsewhere,  // another process holds it
        unavailable,    // the lock file cannot be opened (logged)
    };
    // Takes the lock without waiting; once held, it is kept for the life of
    // this object (the process).
    Claim claim();

    enum class Role {
        running,     // this launch is the instance (and listens when it can)
        handedOver,  // another instance was asked to reopen
        failed,      // another launch holds the lock but never answered
    };
    // Decides what this launch is: takes the lock and listens, or asks the
    // instance holding the lock to reopen. A launch that holds the lock but
    // does not listen yet is waited for, up to `timeoutMs`; when it ends
    // without answering, this launch takes the lock over. Without a lock file
    // the socket alone decides.
    Role start(int timeoutMs = 10000);

    // Starts listening; false (after a logged warning) when that failed. A
    // socket that nobody answers on is left over from a crash and replaced;
    // one that answers belongs to a running instance and is left alone.
    // Replacing is safe only for the holder of the lock: start() listens
    // only once it holds it.
    bool listen();

    static constexpr const char* reopenMessage = "reopen\n";

Q_SIGNALS:
    void reopenRequested();

private:
    void acceptConnections();
    void serve(int fd);

    int lockFd_ = -1;
    int listenFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray socketPath_;  // in the file system's encoding
    quint64 socketDevice_ = 0;  // which file is ours, to remove it and no other
    quint64 socketInode_ = 0;
};
