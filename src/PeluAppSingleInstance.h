#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running Pelu per user: the first launch listens on a local socket in
// the user's runtime folder; a later launch tells it to reopen and exits.
class PeluAppSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit PeluAppSingleInstance(QObject* parent = nullptr);
    ~PeluAppSingleInstance() override;

    // The socket's path: $XDG_RUNTIME_DIR/<bundle identifier>.instance.
    static QString serverPath();

    // True when another instance answered and was asked to reopen.
    static bool notifyRunningInstance(int timeoutMs = 1000);
    // Starts listening; false (after a logged warning) when that failed.
    bool listen();

    static constexpr const char* reopenMessage = "reopen\n";

Q_SIGNALS:
    void reopenRequested();

private:
    void handleConnection();

    QLocalServer* server_;
};
