#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class L10n;

// The panes of the preferences window, in their sidebar order.
enum class PreferenceTab { general, ignoreRules, shortcuts, catCompanion, friends, about };

// All six, in sidebar order.
const QList<PreferenceTab>& allPreferenceTabs();
// The raw value equals the case name ("ignoreRules"); any other text gives none.
QString rawValue(PreferenceTab tab);
std::optional<PreferenceTab> preferenceTabFromRaw(QStringView raw);
// The localised title; the About title carries the product name ("About Pelu").
QString preferenceTabTitle(PreferenceTab tab, const L10n& l10n);
QString preferenceTabTitleKey(PreferenceTab tab);
// The symbol drawn on the tab's tile ("gearshape.fill", ...).
QString preferenceTabSymbol(PreferenceTab tab);
// The tile's colour: gray, orange, indigo, pink, pink, green.
QColor preferenceTabColor(PreferenceTab tab);
