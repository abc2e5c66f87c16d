/*
 * Turns a length in seconds into display text by rounding to whole seconds first and splitting
 * afterwards, so 59.6 becomes 60 and reads "1:00".
 */
#include "Utils/Video/VideoDurationFormatter.h"

#include <cmath>

QString VideoDurationFormatter::string(std::optional<double> seconds) {
    // The upper bound keeps the cast to qint64 in range. Zero counts as unknown, yet 0.3 passes
    // and reads "0:00".
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0 || *seconds >= 9.0e15) {
        return QStringLiteral("--:--");
    }
    const qint64 s = std::max<qint64>(0, qint64(std::round(*seconds)));
    const qint64 minutes = (s % 3600) / 60;
    const qint64 secs = s % 60;
    if (s >= 3600) {
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(secs, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(minutes).arg(secs, 2, 10, QLatin1Char('0'));
}
