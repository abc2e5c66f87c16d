// Plays an X session manager (XSMP over ICE) as far as a client's start
// needs: it listens on a local socket only, lets every client in without
// authentication, registers it under a new client id and takes whatever
// properties it sets. It never asks a client to save itself or to die.
//
// Once listening it writes "listening NETWORK-IDS" to its standard output
// (what SESSION_MANAGER holds in a session), and "registered CLIENT-ID" for
// each client it registers.
//
// It ends as a session manager that goes first at a session's end does, with
// no word to its clients: their links simply break. It does so on the line
// "end" on its standard input, or when that input closes (the test that
// started it has gone), and removes its socket as it goes.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

// The ICE library's transport switch, which its interface leaves out: with
// it a listener takes no TCP port, which a test has no use for and which
// would let other hosts ask for a link.
extern "C" int _IceTransNoListen(const char* protocol);

namespace {

std::vector<IceConn> connections;

Bool anyHost(char*) { return True; }

// A client's link that breaks is only let go of: the library's own answer
// would end this program.
void linkBroken(IceConn) {}

Status registerClient(SmsConn client, SmPointer, char* previousId) {
    char* id = previousId ? previousId : SmsGenerateClientID(client);
    if (!id) {
        return 0;
    }
    const Status replied = SmsRegisterClientReply(client, id);
    std::printf("registered %s\n", id);
    std::fflush(stdout);
    std::free(id);
    return replied;
}

void takeProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) {
        SmFreeProperty(properties[i]);
    }
    std::free(properties);
}

void forgetProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) {
        std::free(names[i]);
    }
    std::free(names);
}

void returnNoProperties(SmsConn client, SmPointer) { SmsReturnProperties(client, 0, nullptr); }

void saveYourselfDone(SmsConn, SmPointer, Bool) {}

void closeConnection(SmsConn client, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    IceConn connection = SmsGetIceConnection(client);
    SmsCleanUp(client);
    IceSetShutdownNegotiation(connection, False);
    IceCloseConnection(connection);
    std::erase(connections, connection);
}

Status newClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    *callbacks = SmsCallbacks{};
    callbacks->register_client.callback = registerClient;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = takeProperties;
    callbacks->delete_properties.callback = forgetProperties;
    callbacks->get_properties.callback = returnNoProperties;
    *mask = SmsRegisterClientProcMask | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
            SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    return 1;
}

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    IceSetIOErrorHandler(linkBroken);
    char error[256] = {};
    if (!SmsInitialize("Pelu tests", "1.0", newClient, nullptr, anyHost, sizeof error, error)) {
        std::fprintf(stderr, "cannot start the session manager's protocol: %s\n", error);
        return 1;
    }
    _IceTransNoListen("tcp");
    int listenerCount = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&listenerCount, &listeners, sizeof error, error) || listenerCount == 0) {
        std::fprintf(stderr, "cannot listen: %s\n", error);
        return 1;
    }
    for (int i = 0; i < listenerCount; ++i) {
        IceSetHostBasedAuthProc(listeners[i], anyHost);
    }
    char* ids = IceComposeNetworkIdList(listenerCount, listeners);
    std::printf("listening %s\n", ids);
    std::fflush(stdout);
    std::free(ids);

    std::string input;
    for (;;) {
        std::vector<pollfd> watched{{STDIN_FILENO, POLLIN, 0}};
        for (int i = 0; i < listenerCount; ++i) {
            watched.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        }
        for (IceConn connection : connections) {
            watched.push_back({IceConnectionNumber(connection), POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[0].revents) {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) break;
            input.append(buffer, size_t(got));
            if (input.find("end\n") != std::string::npos) break;
        }
        for (int i = 0; i < listenerCount; ++i) {
            if (!watched[size_t(1 + i)].revents) continue;
            IceAcceptStatus status;
            if (IceConn connection = IceAcceptConnection(listeners[i], &status)) {
                connections.push_back(connection);
            }
        }
        // Those ready now; one closed while processing leaves the list.
        std::vector<IceConn> ready;
        for (size_t i = 0; i < connections.size(); ++i) {
            if (watched[size_t(1 + listenerCount) + i].revents) ready.push_back(connections[i]);
        }
        for (IceConn connection : ready) {
            const IceProcessMessagesStatus status = IceProcessMessages(connection, nullptr, nullptr);
            if (status == IceProcessMessagesIOError) {
                IceSetShutdownNegotiation(connection, False);
                IceCloseConnection(connection);
                std::erase(connections, connection);
            } else if (status == IceProcessMessagesConnectionClosed) {
                std::erase(connections, connection);
            }
        }
    }
    // No goodbye to the clients: their sockets close with this process.
    // Freeing the listeners removes their socket files.
    IceFreeListenObjs(listenerCount, listeners);
    std::_Exit(0);
}
