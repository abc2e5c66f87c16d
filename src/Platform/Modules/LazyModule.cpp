#include "Platform/Modules/LazyModule.h"

#include "Base/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

// Where an installed program keeps its modules, from its own folder (set by
// the build from the install layout).
#ifndef PELU_MODULE_DIR_FROM_PROGRAM
#define PELU_MODULE_DIR_FROM_PROGRAM "../lib/pelu"
#endif

PELU_LOGGING_CATEGORY(lcLazyModule, "module-loader")

LazyModule::LazyModule(const char* fileName, const char* what) : fileName_(fileName), what_(what) {}

QString LazyModule::filePath() const {
    // Beside the program in the build tree; in the module folder once installed.
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString name = QString::fromLatin1(fileName_);
    const QString beside = programDir.filePath(name);
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    return QDir::cleanPath(programDir.filePath(QStringLiteral(PELU_MODULE_DIR_FROM_PROGRAM "/") + name));
}

void LazyModule::setProvider(QObject* provider) {
    QMutexLocker lock(&mutex_);
    instance_ = provider;
    attempted_ = provider != nullptr;
}

bool LazyModule::isLoaded() {
    QMutexLocker lock(&mutex_);
    return instance_ != nullptr;
}

QObject* LazyModule::instance() {
    QMutexLocker lock(&mutex_);
    if (attempted_) {
        return instance_;
    }
    attempted_ = true;
    const QString path = filePath();
    // The loader is kept for the whole process, never destroyed: while one
    // is left, Qt's clean-up at the process's end neither destroys the root
    // object nor unloads the module. Jobs on other threads take the root
    // object's components up to the stop, and the end of a job that was given
    // up at the stop is seen by nothing: an object that is never destroyed
    // cannot be destroyed under them.
    auto* loader = new QPluginLoader(path);
    // Every symbol bound at load: a module that does not fit this executable
    // fails here, not at its first call.
    loader->setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
    QObject* object = loader->instance();
    if (!object) {
        qCCritical(lcLazyModule).noquote() << QStringLiteral("❌ %1 unavailable: %2")
                                                  .arg(QString::fromLatin1(what_), loader->errorString());
        delete loader;
        return nullptr;
    }
    loader_ = loader;
    // Its objects live on the GUI thread, whoever asked first.
    if (QCoreApplication* app = QCoreApplication::instance(); app && object->thread() != app->thread()) {
        object->moveToThread(app->thread());
    }
    instance_ = object;
    qCInfo(lcLazyModule).noquote() << QStringLiteral("📦 %1 loaded: %2").arg(QString::fromLatin1(what_), path);
    return instance_;
}
