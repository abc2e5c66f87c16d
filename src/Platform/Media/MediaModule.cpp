#include "Platform/Media/MediaModule.h"

#include "Platform/Media/MediaComponents.h"
#include "Platform/Modules/LazyModule.h"

namespace {
LazyModule& module() {
    static LazyModule shared(MediaModule::fileName(), "Media module");
    return shared;
}
}  // namespace

const char* MediaModule::fileName() { return "pelu_media.so"; }

void MediaModule::prepareProcess() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
}

void MediaModule::setProvider(QObject* provider) { module().setProvider(provider); }

bool MediaModule::isLoaded() { return module().isLoaded(); }

MediaComponents* MediaModule::components() { return qobject_cast<MediaComponents*>(module().instance()); }
