/*
 * Gives access to the network components through one shared LazyModule, built on the first call.
 * components() casts the module's instance and yields null when it does not implement
 * NetworkComponents.
 */
#include "Platform/Network/NetworkModule.h"

#include "Platform/Modules/LazyModule.h"
#include "Platform/Network/NetworkComponents.h"

namespace {
LazyModule& module() {
    static LazyModule shared(NetworkModule::fileName(), "Network module");
    return shared;
}
}  // namespace

const char* NetworkModule::fileName() { return "pelu_net.so"; }

void NetworkModule::setProvider(QObject* provider) { module().setProvider(provider); }

bool NetworkModule::isLoaded() { return module().isLoaded(); }

NetworkComponents* NetworkModule::components() { return qobject_cast<NetworkComponents*>(module().instance()); }
