#pragma once

#include "Utils/MainWindowPerformanceSignposts.h"

// The cards' performance marks (snapshot hits and misses, content rebuilds),
// logged under "<bundle identifier>.MainWindowCard"; quiet unless debug
// output is enabled for that category.
namespace AppKitCardPerformanceSignposts {

Signposter& log();

}  // namespace AppKitCardPerformanceSignposts
