#pragma once

class QObject;
class WebEngineComponents;

// Loads the web engine module (pelu_web.so beside the executable) the first
// time a web page is needed. Callable from any thread; a module that cannot
// be loaded is reported once and then answered with null.
class WebEngineModule {
public:
    static WebEngineComponents* components();
    // Whether the module is in the process already.
    static bool isLoaded();
    // The module's file name beside the executable.
    static const char* fileName();

    // Uses an object that is linked in (tests) instead of loading the module.
    // The object must implement WebEngineComponents; it is not owned.
    static void setProvider(QObject* provider);
};
