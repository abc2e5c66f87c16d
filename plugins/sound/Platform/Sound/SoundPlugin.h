#pragma once

#include "Platform/Sound/SoundProvider.h"

// The entry of the sound module, found by the loader through its metadata.
class SoundPlugin : public SoundProvider {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PeluSoundComponents_iid)
};
