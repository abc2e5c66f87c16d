/*
 * Passes each call to one LazyModule, made on first use and kept until the process ends;
 * components() casts its instance to the engine interface and gives null where there is none.
 */
#include "Platform/WebEngine/WebEngineModule.h"

#include "Platform/Modules/LazyModule.h"
#include "Platform/WebEngine/WebEngineComponents.h"

namespace {
LazyModule& module() {
    static LazyModule shared(WebEngineModule::fileName(), "Web engine module");
    return shared;
}
}  // namespace

const char* WebEngineModule::fileName() { return "pelu_web.so"; }

void WebEngineModule::setProvider(QObject* provider) { module().setProvider(provider); }

bool WebEngineModule::isLoaded() { return module().isLoaded(); }

WebEngineComponents* WebEngineModule::components() { return qobject_cast<WebEngineComponents*>(module().instance()); }
