#include "Platform/Workspace/SessionManagerLink.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// The ICE library's own types, as its interface declares them: a connection
// is an opaque pointer to the caller.
using IceConnection = void*;
using IceIoErrorHandler = void (*)(IceConnection);
using SetIceIoErrorHandler = IceIoErrorHandler (*)(IceIoErrorHandler);
using IceConnectionNumber = int (*)(IceConnection);

IceConnectionNumber connectionNumber = nullptr;

// The library marks the connection broken before it calls this, and its
// callers give up on it when this returns. Qt goes on watching the link's
// socket, though, which a peer that has gone leaves readable for good: the
// event loop would wake for it again at once, forever. The socket is
// replaced, under the same number, by a descriptor that never becomes
// readable; Qt closes that one as it closes the link.
void markedBroken(IceConnection connection) {
    const int socket = connectionNumber ? connectionNumber(connection) : -1;
    if (socket < 0) {
        return;
    }
    const int quiet = ::eventfd(0, EFD_CLOEXEC);
    if (quiet < 0) {
        return;
    }
    ::dup3(quiet, socket, O_CLOEXEC);
    ::close(quiet);
}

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
    connectionNumber = reinterpret_cast<IceConnectionNumber>(::dlsym(library, "IceConnectionNumber"));
    if (const auto setHandler = reinterpret_cast<SetIceIoErrorHandler>(::dlsym(library, "IceSetIOErrorHandler"))) {
        setHandler(markedBroken);
    }
    // The plugin keeps the library loaded for as long as the process lives.
    ::dlclose(library);
}

}  // namespace SessionManagerLink
