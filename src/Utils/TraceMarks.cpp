/*
 * Logs the begin and end of named intervals and single events. The caller carries the state from
 * beginInterval() to endInterval(); the marker keeps no list of open intervals.
 */
#include "Utils/TraceMarks.h"

#include "Base/Constants.h"

TraceMarker::IntervalState TraceMarker::beginInterval(const char* name, quint64 id) {
    IntervalState state;
    // Id 0 stands for "none given" and draws a fresh one.
    state.id = id != 0 ? id : makeTraceId();
    state.name = name;
    qCDebug(category_).noquote() << "⏱️ begin" << state.name << "#" + QByteArray::number(state.id);
    // Started after the begin line is logged, so writing that line isn't measured.
    state.timer.start();
    return state;
}

void TraceMarker::endInterval(const IntervalState& state) {
    // A state whose timer never started logs 0.000 ms.
    const double milliseconds = state.timer.isValid() ? double(state.timer.nsecsElapsed()) / 1e6 : 0.0;
    qCDebug(category_).noquote() << "⏱️ end" << state.name << "#" + QByteArray::number(state.id)
                                 << QByteArray::number(milliseconds, 'f', 3) + " ms";
}

void TraceMarker::emitEvent(const char* name) {
    qCDebug(category_).noquote() << "📍 event" << name;
}

namespace TraceMarks {

// Quiet unless asked for:
// QT_LOGGING_RULES="com.bramblewick.pelu.main-window-performance.debug=true".
const QLoggingCategory& lcMainWindowPerformance() {
    // QLoggingCategory keeps the name pointer without copying the text, so these bytes must live
    // as long as the category.
    static const QByteArray name = Constants::appId().toUtf8() + ".main-window-performance";
    static const QLoggingCategory category(name.constData(), QtInfoMsg);
    return category;
}

const QLoggingCategory& category() { return lcMainWindowPerformance(); }

TraceMarker& traceMarker() {
    static TraceMarker* shared = new TraceMarker(lcMainWindowPerformance());  // lives for the whole process
    return *shared;
}

}  // namespace TraceMarks
