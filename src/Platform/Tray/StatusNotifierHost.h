#pragma once

// The desktop's tray on the session bus: a host that draws StatusNotifierItems
// itself and shows each item's exported D-Bus menu.
namespace StatusNotifierHost {

// Whether a StatusNotifierItem host is registered with the watcher on the
// session bus. Qt then hands a tray item to it over D-Bus rather than
// embedding a window of its own, and it decides that once per process, as
// the first tray item is made; this answer is likewise taken once.
bool isPresent();

}  // namespace StatusNotifierHost
