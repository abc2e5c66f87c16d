#include "PeluApp.h"

#include "Utils/Constants.h"
#include "Utils/L10n.h"
#include "Utils/Logging.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

PELU_LOGGING_CATEGORY(lcApp, "app")

namespace {

// SIGTERM and SIGINT end the event loop cleanly: the handler only writes one
// byte into a socket pair, and the event loop reads it and quits.
int terminationSockets[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationSockets[0], &byte, 1);
}

void quitOnTerminationSignals(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, terminationSockets) != 0) {
        qCWarning(lcApp) << "⚠️ Could not set up the termination signal handler";
        return;
    }
    auto* notifier = new QSocketNotifier(terminationSockets[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(terminationSockets[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int PeluApp::run(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnTerminationSignals(app);
    L10n::shared();  // normalises the stored language choice
    qCInfo(lcApp).noquote() << "✅ Pelu Application Support Directory: " + Constants::appSupportURL();
    qCInfo(lcApp) << "✅ Pelu started";
    const int status = QApplication::exec();
    qCInfo(lcApp) << "👋 Pelu stopped";
    return status;
}
