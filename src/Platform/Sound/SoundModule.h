#pragma once

#include "Platform/Modules/LazyModule.h"
#include "Platform/Sound/SoundComponents.h"

inline constexpr char SoundModuleFileName[] = "pelu_sound.so";
inline constexpr char SoundModuleTitle[] = "Sound module";

// Loads the sound module (pelu_sound.so beside the executable) the first time
// a sound plays. A module that cannot be loaded is reported once and then
// answered with null.
using SoundModule = ModuleAccess<SoundComponents, SoundModuleFileName, SoundModuleTitle>;
