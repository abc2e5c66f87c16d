/*
 * Gives access to the sound components through one shared LazyModule, built on the first call.
 * components() casts the module's instance and yields null when it does not implement
 * SoundComponents.
 */
#include "Platform/Sound/SoundModule.h"

#include "Platform/Modules/LazyModule.h"
#include "Platform/Sound/SoundComponents.h"

namespace {
LazyModule& module() {
    static LazyModule shared(SoundModule::fileName(), "Sound module");
    return shared;
}
}  // namespace

const char* SoundModule::fileName() { return "pelu_sound.so"; }

void SoundModule::setProvider(QObject* provider) { module().setProvider(provider); }

bool SoundModule::isLoaded() { return module().isLoaded(); }

SoundComponents* SoundModule::components() { return qobject_cast<SoundComponents*>(module().instance()); }
