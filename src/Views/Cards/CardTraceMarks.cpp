#include "Views/Cards/CardTraceMarks.h"

namespace CardTraceMarks {

namespace {
Q_LOGGING_CATEGORY(lcMainWindowCard, "com.bramblewick.pelu.MainWindowCard", QtInfoMsg)
}

TraceMarker& log() {
    static TraceMarker* shared = new TraceMarker(lcMainWindowCard());  // lives for the whole process
    return *shared;
}

}  // namespace CardTraceMarks
