#pragma once

#include "Platform/Modules/LazyModule.h"
#include "Platform/WebEngine/WebEngineComponents.h"

inline constexpr char WebEngineModuleFileName[] = "pelu_web.so";
inline constexpr char WebEngineModuleTitle[] = "Web engine module";

// Loads the web engine module (pelu_web.so beside the executable) the first
// time a web page is needed. Callable from any thread; a module that cannot
// be loaded is reported once and then answered with null.
using WebEngineModule = ModuleAccess<WebEngineComponents, WebEngineModuleFileName, WebEngineModuleTitle>;
