#pragma once

// Pelu's link to the X session manager (XSMP over ICE), which Qt opens when
// the session names one (SESSION_MANAGER).
namespace SessionManagerLink {

// A link that breaks (the session manager ends first as the session closes,
// or goes away while Pelu runs) no longer ends the process. The ICE library
// meets a broken link in a read or a write, and its own answer is exit() on
// the spot: no clean stop, no goodbye, in the middle of a stop as often as
// not, since closing the link is part of every stop. From here on such a link
// is only marked broken and no longer wakes the event loop, and Pelu goes on
// (a stop on to its end). Once the application object exists; nothing when
// the ICE library is not loaded.
void outliveItsEnd();

}  // namespace SessionManagerLink
