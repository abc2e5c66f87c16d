#include "Views/Cards/AppKitCardPerformanceSignposts.h"

namespace AppKitCardPerformanceSignposts {

namespace {
Q_LOGGING_CATEGORY(lcMainWindowCard, "com.bramblewick.pelu.MainWindowCard", QtInfoMsg)
}

Signposter& log() {
    static Signposter* shared = new Signposter(lcMainWindowCard());  // lives for the whole process
    return *shared;
}

}  // namespace AppKitCardPerformanceSignposts
