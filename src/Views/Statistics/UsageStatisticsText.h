#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

// The wording of the statistics window. Numbers are grouped as the locale
// groups digits ("1,234,567 times"); one and several pick their own text.

// "%@ times" (or "%@ time" for one) with the count in the locale's digits.
QString usageStatisticsCountText(qint64 count, const QLocale& locale = QLocale());
// "%@ days" (or "%@ day" for one), numbers as in usageStatisticsCountText().
QString usageStatisticsDayText(qint64 days, const QLocale& locale = QLocale());
// "Stats available since <long date>" for a date, "No statistics recorded yet" without.
QString usageStatisticsStartText(const std::optional<QDateTime>& date, const QLocale& locale = QLocale());
// The locale's long date without a weekday ("March 14, 2026" in US English, "14. März 2026" in German).
QString usageStatisticsLongDate(const QDate& date, const QLocale& locale = QLocale());
// A label of the statistics window: its text at a pixel size, weight and colour.
QLabel* usageStatisticsLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour,
                             QWidget* parent = nullptr);
