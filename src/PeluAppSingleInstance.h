#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// One running Pelu per user and X display: the first launch listens on a
// local socket in the user's runtime folder, named after the display; a later
// launch on the same display tells it to reopen and exits.
class PeluAppSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit PeluAppSingleInstance(QObject* parent = nullptr);
    // Stops listening and removes the socket, unless another instance has
    // put its own in its place since.
    ~PeluAppSingleInstance() override;

    // The socket's path: $XDG_RUNTIME_DIR/<bundle identifier>.<display>.instance
    // ("com.bramblewick.pelu.:0.instance"); without a display the part is left out.
    static QString serverPath();
    // The display a running application is on: its X connection's, else $DISPLAY.
    static QString currentDisplayName();
    // One key per X display: ":0", ":0.0" and "unix:0" give ":0"; empty
    // when the name has no display number.
    static QString displayKey(const QString& displayName);

    // True when another instance answered and was asked to reopen.
    static bool notifyRunningInstance(int timeoutMs = 1000);
    // Starts listening; false (after a logged warning) when that failed. A
    // socket that nobody answers on is left over from a crash and replaced;
    // one that answers belongs to a running instance and is left alone.
    bool listen();

    static constexpr const char* reopenMessage = "reopen\n";

Q_SIGNALS:
    void reopenRequested();

private:
    void acceptConnections();
    void serve(int fd);

    int listenFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray socketPath_;  // in the file system's encoding
    quint64 socketDevice_ = 0;  // which file is ours, to remove it and no other
    quint64 socketInode_ = 0;
};
