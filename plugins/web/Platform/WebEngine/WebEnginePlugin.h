#pragma once

#include "Platform/WebEngine/WebEngineProvider.h"

// The entry of the web engine module, found by the loader through its metadata.
class WebEnginePlugin : public WebEngineProvider {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PeluWebEngineComponents_iid)
};
