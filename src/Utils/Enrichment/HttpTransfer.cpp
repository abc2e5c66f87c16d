/*
 * Puts a process-wide stop flag in front of the network module, which does the actual transfer.
 * Both refusals, stopped and module absent, come back as a result with error text.
 */
#include "Utils/Enrichment/HttpTransfer.h"

#include "Platform/Network/NetworkComponents.h"
#include "Platform/Network/NetworkModule.h"

#include <atomic>

namespace {

// Atomic because stopping and transferring may happen in different threads.
std::atomic<bool> transfersStopped{false};

}  // namespace

void HttpTransfer::stopAll() { transfersStopped = true; }

bool HttpTransfer::isStopped() { return transfersStopped; }

HttpResult HttpTransfer::perform(const HttpRequest& request, int timeoutMs, qint64 maxBytes) {
    if (isStopped()) {
        HttpResult result;
        result.error = QStringLiteral("the process is ending");
        return result;
    }
    if (NetworkComponents* network = NetworkModule::components()) {
        return network->transfer(request, timeoutMs, maxBytes);
    }
    HttpResult result;
    result.error = QStringLiteral("the network module is not available");
    return result;
}
