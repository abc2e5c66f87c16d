#pragma once

#include <QDateTime>
#include <QString>

namespace DateUtils {

// How long ago the date was, as the cards and the detail views show it
// ("Just now", "5 minutes ago", "Yesterday", "Last week", ...), from the
// "date." texts of the effective language. Elapsed calendar amounts in local
// time decide: "Yesterday" means at least one and less than two whole days.
// A date less than a minute ago, or in the future, gives the "date.now" text.
QString relativeDescription(const QDateTime& date);
QString relativeDescription(const QDateTime& date, const QDateTime& now);

}  // namespace DateUtils
