#pragma once

#include "Utils/TraceMarks.h"

// The cards' performance marks (snapshot hits and misses, content rebuilds),
// logged under "<bundle identifier>.MainWindowCard"; quiet unless debug
// output is enabled for that category.
namespace CardTraceMarks {

TraceMarker& log();

}  // namespace CardTraceMarks
