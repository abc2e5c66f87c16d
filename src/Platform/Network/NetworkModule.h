#pragma once

class NetworkComponents;
class QObject;

// Loads the network module (pelu_net.so beside the executable) the first time
// something is fetched or a host name resolved. Callable from any thread; a
// module that cannot be loaded is reported once and then answered with null.
class NetworkModule {
public:
    static NetworkComponents* components();
    static bool isLoaded();
    static const char* fileName();

    // Uses an object that is linked in (tests) instead of loading the module.
    // It must implement NetworkComponents; it is not owned.
    static void setProvider(QObject* provider);
};
