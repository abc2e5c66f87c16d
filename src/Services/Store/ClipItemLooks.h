#pragma once

#include <chrono>

// How long capture, the store and the paste wait for the file system to
// answer a look at a clip's items (FileLooks::within), before they go on with
// what the store holds or the path's text alone. A local disk answers in
// milliseconds even on a busy machine, and a network mount that is slow but
// alive within it; a mount that stopped answering costs one such wait, after
// which every look under it is answered at once until the held one ends.
namespace ClipItemLooks {

inline constexpr std::chrono::milliseconds bound{2000};

}  // namespace ClipItemLooks
