#pragma once

#include "Platform/Media/MediaProvider.h"

// The entry of the media module, found by the loader through its metadata.
class MediaPlugin : public MediaProvider {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PeluMediaComponents_iid)
};
