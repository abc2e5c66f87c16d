#pragma once

#include <QLocale>
#include <QString>

// Byte counts as the file views show them: decimal units (1 KB = 1000 bytes),
// kilobytes, megabytes and gigabytes only.
namespace DataSizeUtils {

// "Zero KB", "1 KB" (any non-empty count below a kilobyte), "999 KB", "1.5 MB",
// "2.35 GB", "1,500 GB"; numbers follow the given locale, the words for
// nothing ("Zero KB", "Null KB") the interface language.
QString formatBytesToReadableSize(qint64 bytes, const QLocale& locale = QLocale());

}  // namespace DataSizeUtils
