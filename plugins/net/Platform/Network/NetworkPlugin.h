#pragma once

#include "Platform/Network/NetworkProvider.h"

// The entry of the network module, found by the loader through its metadata.
class NetworkPlugin : public NetworkProvider {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PeluNetworkComponents_iid)
};
