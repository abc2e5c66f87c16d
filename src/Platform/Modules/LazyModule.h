#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

class QPluginLoader;

// A module of ours (a shared object beside the executable, or in the installed
// program's module folder) that is loaded the first time it is asked for.
// Thread-safe; the module's root object lives on the GUI thread. A module
// that cannot be loaded is reported once and then answered with null. A
// loaded module stays, with its root object, until the process is gone.
class LazyModule {
public:
    LazyModule(const char* fileName, const char* what);

    QObject* instance();
    bool isLoaded();
    QString filePath() const;

    // Uses an object that is linked in (tests) instead of loading the module;
    // not owned. Null forgets it.
    void setProvider(QObject* provider);

private:
    const char* fileName_;
    const char* what_;
    QMutex mutex_;
    QObject* instance_ = nullptr;
    // Held on purpose until the process is gone (see instance()).
    QPluginLoader* loader_ = nullptr;
    bool attempted_ = false;
};

// The face one module shows the program: its components (a Qt interface the
// module's root object implements), whether it is in the process, its file
// name beside the executable and, for tests, a linked-in provider (it must
// implement Components; it is not owned). One LazyModule per module.
template <typename Components, const char* FileName, const char* What>
class ModuleAccess {
public:
    static Components* components() { return qobject_cast<Components*>(module().instance()); }
    static bool isLoaded() { return module().isLoaded(); }
    static const char* fileName() { return FileName; }
    static void setProvider(QObject* provider) { module().setProvider(provider); }

private:
    static LazyModule& module() {
        static LazyModule shared(FileName, What);
        return shared;
    }
};
