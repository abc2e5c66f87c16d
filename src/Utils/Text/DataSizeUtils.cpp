/*
 * Turns a byte count into a number and a unit. The unit is chosen from the unrounded magnitude,
 * then checked again after rounding, which can push the number up to 1000. The sign is set aside
 * at the start and put back at the end, so negative counts take the same path.
 */
#include "Utils/Text/DataSizeUtils.h"

#include "Utils/Localization/L10n.h"

#include <cmath>

namespace DataSizeUtils {

namespace {

struct Unit {
    const char* name;
    double bytes;
    int decimals;
};

constexpr Unit kUnits[] = {{"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}};

// The value rounded to the unit's decimals, written without trailing zeros.
QString numberText(double value, int decimals, const QLocale& locale) {
    QString text = locale.toString(value, 'f', decimals);
    if (decimals > 0) {
        const QString point = locale.decimalPoint();
        const qsizetype pointAt = text.lastIndexOf(point);
        // Zeros are cut only behind a decimal point: 1.50 becomes 1.5, and 2.00 becomes 2 once the
        // bare point goes too.
        if (pointAt >= 0) {
            while (text.endsWith(locale.zeroDigit())) {
                text.chop(1);
            }
            if (text.endsWith(point)) {
                text.chop(point.size());
            }
        }
    }
    return text;
}

}  // namespace

QString formatBytesToReadableSize(qint64 bytes, const QLocale& locale) {
    if (bytes == 0) {
        return L10n::shared().text(QStringLiteral("general.zero_kb"));
    }
    // Converted before taking the absolute value, since negating the lowest qint64 would overflow.
    const double magnitude = std::fabs(static_cast<double>(bytes));
    const QString sign = bytes < 0 ? locale.negativeSign() : QString();
    std::size_t index = 0;
    while (index + 1 < std::size(kUnits) && magnitude >= kUnits[index + 1].bytes) {
        ++index;
    }
    double value = magnitude / kUnits[index].bytes;
    double factor = std::pow(10.0, kUnits[index].decimals);
    double rounded = std::round(value * factor) / factor;
    // 999,999 bytes round to 1000 KB: show the next unit instead.
    if (rounded >= 1000.0 && index + 1 < std::size(kUnits)) {
        // For example, 999,960,000 bytes round to 1000.0 MB and become 1 GB.
        ++index;
        value = magnitude / kUnits[index].bytes;
        factor = std::pow(10.0, kUnits[index].decimals);
        rounded = std::round(value * factor) / factor;
    }
    // Counts of 1 to 499 bytes round to 0 KB.
    if (index == 0 && rounded < 1.0) {
        rounded = 1.0;  // something non-empty never shows as zero
    }
    return sign + numberText(rounded, kUnits[index].decimals, locale) + QLatin1Char(' ') +
           QLatin1String(kUnits[index].name);
}

}  // namespace DataSizeUtils
