/*
 * Turns counts and dates into localized text and makes the labels that show it. Wording comes from
 * L10n and digit grouping from QLocale, while long dates are formatted by ICU. The text functions
 * take the locale as a parameter, which affects numbers and dates but not the language L10n uses.
 */
#include "Views/Statistics/UsageStatisticsText.h"

#include "Utils/Localization/L10n.h"

#include <QLabel>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace {
// Only a count of exactly 1 takes the ".one" text; 0 takes ".other" like larger counts.
QString pluralText(const QString& baseKey, qint64 count, const QLocale& locale) {
    const QString key = baseKey + (count == 1 ? QStringLiteral(".one") : QStringLiteral(".other"));
    return L10n::shared().text(key, locale.toString(count));
}
}  // namespace

QString usageStatisticsCountText(qint64 count, const QLocale& locale) {
    return pluralText(QStringLiteral("usage_stats.value.times"), count, locale);
}

QString usageStatisticsDayText(qint64 days, const QLocale& locale) {
    return pluralText(QStringLiteral("usage_stats.value.days"), days, locale);
}

QString usageStatisticsLongDate(const QDate& date, const QLocale& locale) {
    if (!date.isValid()) {
        return {};
    }
    const QByteArray name = locale.name().toUtf8();
    // The caller of createDateInstance() owns the format, hence the unique_ptr; the format in turn
    // takes over the time zone given to it below.
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kLong, icu::Locale(name.constData())));
    // Qt's own long format stands in when ICU gives no formatter.
    if (!format) {
        return locale.toString(date, QLocale::LongFormat);
    }
    // The calendar day itself, free of any time zone: noon of that day in UTC, formatted in UTC.
    format->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    const UDate when = UDate(QDateTime(date, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
    icu::UnicodeString text;
    format->format(when, text);
    // Both sides hold UTF-16, so the units are copied as they are. The length must be passed
    // because the buffer need not end in a zero.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString usageStatisticsStartText(const std::optional<QDateTime>& date, const QLocale& locale) {
    if (!date || !date->isValid()) {
        return L10n::shared().text(QStringLiteral("usage_stats.start.empty"));
    }
    // The day is taken in local time: 23:30 UTC is already the next day where the clock is two
    // hours ahead.
    return L10n::shared().text(QStringLiteral("usage_stats.start.since"),
                               usageStatisticsLongDate(date->toLocalTime().date(), locale));
}

// Without a parent the label belongs to the caller until a layout or another widget adopts it.
QLabel* usageStatisticsLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour,
                             QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}
