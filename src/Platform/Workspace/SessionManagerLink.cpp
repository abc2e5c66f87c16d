#include "Platform/Workspace/SessionManagerLink.h"

#include <dlfcn.h>

namespace {

// The ICE library's own types, as its interface declares them: a connection
// is an opaque pointer to the caller.
using IceConnection = void*;
using IceIoErrorHandler = void (*)(IceConnection);
using SetIceIoErrorHandler = IceIoErrorHandler (*)(IceIoErrorHandler);

// The library marks the connection broken before it calls this, and its
// callers give up on it when this returns: Qt's next look at the link finds
// it broken and lets it be.
void markedBroken(IceConnection) {}

}  // namespace

namespace SessionManagerLink {

void outliveItsEnd() {
    // Looked up rather than linked: the ICE library comes with Qt's X11
    // platform, which opens the link, and only then. The platform is a
    // plugin, opened apart from the program's own libraries, so the library
    // is found by its name among those already loaded.
    void* library = ::dlopen("libICE.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) {
        return;
    }
    if (const auto setHandler = reinterpret_cast<SetIceIoErrorHandler>(::dlsym(library, "IceSetIOErrorHandler"))) {
        setHandler(markedBroken);
    }
    // The plugin keeps the library loaded for as long as the process lives.
    ::dlclose(library);
}

}  // namespace SessionManagerLink
