#include "Utils/Enrichment/HttpTransfer.h"

#include "Platform/Network/NetworkComponents.h"
#include "Platform/Network/NetworkModule.h"

HttpResult HttpTransfer::perform(const HttpRequest& request, int timeoutMs, qint64 maxBytes) {
    if (NetworkComponents* network = NetworkModule::components()) {
        return network->transfer(request, timeoutMs, maxBytes);
    }
    HttpResult result;
    result.error = QStringLiteral("the network module is not available");
    return result;
}
