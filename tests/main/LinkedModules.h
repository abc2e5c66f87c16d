#pragma once

#include "Platform/Media/MediaModule.h"
#include "Platform/Media/MediaProvider.h"
#include "Platform/Network/NetworkModule.h"
#include "Platform/Network/NetworkProvider.h"
#include "Platform/Sound/SoundModule.h"
#include "Platform/Sound/SoundProvider.h"
#include "Platform/WebEngine/WebEngineModule.h"
#include "Platform/WebEngine/WebEngineProvider.h"

// The test binaries link the modules in rather than load them: while this
// lives, the application reaches them as if they were loaded. Make it once
// the application object exists.
class LinkedModules {
public:
    LinkedModules() {
        MediaModule::setProvider(&media_);
        SoundModule::setProvider(&sound_);
        WebEngineModule::setProvider(&webEngine_);
        NetworkModule::setProvider(&network_);
    }
    ~LinkedModules() {
        NetworkModule::setProvider(nullptr);
        WebEngineModule::setProvider(nullptr);
        MediaModule::setProvider(nullptr);
        SoundModule::setProvider(nullptr);
    }
    LinkedModules(const LinkedModules&) = delete;
    LinkedModules& operator=(const LinkedModules&) = delete;

private:
    WebEngineProvider webEngine_;
    MediaProvider media_;
    SoundProvider sound_;
    NetworkProvider network_;
};
