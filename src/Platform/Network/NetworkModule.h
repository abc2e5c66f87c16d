#pragma once

#include "Platform/Modules/LazyModule.h"
#include "Platform/Network/NetworkComponents.h"

inline constexpr char NetworkModuleFileName[] = "pelu_net.so";
inline constexpr char NetworkModuleTitle[] = "Network module";

// Loads the network module (pelu_net.so beside the executable) the first time
// something is fetched or a host name resolved. Callable from any thread; a
// module that cannot be loaded is reported once and then answered with null.
using NetworkModule = ModuleAccess<NetworkComponents, NetworkModuleFileName, NetworkModuleTitle>;
