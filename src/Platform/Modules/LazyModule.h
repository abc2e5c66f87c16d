#pragma once

#include <QMutex>
#include <QString>

class QObject;

// A module of ours (a shared object beside the executable) that is loaded the
// first time it is asked for. Thread-safe; the module's root object lives on
// the GUI thread. A module that cannot be loaded is reported once and then
// answered with null.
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
    bool attempted_ = false;
};
