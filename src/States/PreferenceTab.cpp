/*
 * Maps each preference tab to its stored name, title, symbol and colour. The list of tabs also
 * drives the parsing of raw names, while the other lookups are switches over the enum. A new tab
 * therefore needs an entry in the list and a case in each switch.
 */
#include "States/PreferenceTab.h"

#include "Utils/Localization/L10n.h"

// Built once on first use; the returned reference stays valid until the program's static objects
// are destroyed.
const QList<PreferenceTab>& allPreferenceTabs() {
    static const QList<PreferenceTab> tabs{PreferenceTab::general,      PreferenceTab::ignoreRules,
                                           PreferenceTab::shortcuts,    PreferenceTab::catCompanion,
                                           PreferenceTab::friends,      PreferenceTab::about};
    return tabs;
}

QString rawValue(PreferenceTab tab) {
    switch (tab) {
    case PreferenceTab::general: return QStringLiteral("general");
    case PreferenceTab::ignoreRules: return QStringLiteral("ignoreRules");
    case PreferenceTab::shortcuts: return QStringLiteral("shortcuts");
    case PreferenceTab::catCompanion: return QStringLiteral("catCompanion");
    case PreferenceTab::friends: return QStringLiteral("friends");
    case PreferenceTab::about: return QStringLiteral("about");
    }
    // Reached only by a value outside the listed cases, which is treated as the general tab.
    return QStringLiteral("general");
}

// Inverts rawValue by trying each listed tab, so the two cannot drift apart. The match is exact:
// "about" gives the tab, "About" gives nothing. A tab left out of allPreferenceTabs() would never
// be found.
std::optional<PreferenceTab> preferenceTabFromRaw(QStringView raw) {
    for (PreferenceTab tab : allPreferenceTabs()) {
        if (rawValue(tab) == raw) {
            return tab;
        }
    }
    return std::nullopt;
}

QString preferenceTabTitleKey(PreferenceTab tab) {
    switch (tab) {
    case PreferenceTab::general: return QStringLiteral("prefs.general");
    case PreferenceTab::ignoreRules: return QStringLiteral("prefs.ignore_rules");
    case PreferenceTab::shortcuts: return QStringLiteral("prefs.shortcuts");
    case PreferenceTab::catCompanion: return QStringLiteral("prefs.cat_companion");
    case PreferenceTab::friends: return QStringLiteral("prefs.friends");
    // The one key outside the "prefs." group; preferenceTabTitle gives its text an extra argument.
    case PreferenceTab::about: return QStringLiteral("general.about_app");
    }
    return QStringLiteral("prefs.general");
}

// Looks the title up on each call, so the result follows the L10n passed in.
QString preferenceTabTitle(PreferenceTab tab, const L10n& l10n) {
    if (tab == PreferenceTab::about) {
        return l10n.text(preferenceTabTitleKey(tab), QStringLiteral("Pelu"));
    }
    return l10n.text(preferenceTabTitleKey(tab));
}

QString preferenceTabSymbol(PreferenceTab tab) {
    switch (tab) {
    case PreferenceTab::general: return QStringLiteral("gearshape.fill");
    case PreferenceTab::ignoreRules: return QStringLiteral("slash.circle.fill");
    case PreferenceTab::shortcuts: return QStringLiteral("command.circle.fill");
    case PreferenceTab::catCompanion: return QStringLiteral("pawprint.fill");
    case PreferenceTab::friends: return QStringLiteral("heart.fill");
    case PreferenceTab::about: return QStringLiteral("info.circle.fill");
    }
    return QStringLiteral("gearshape.fill");
}

QColor preferenceTabColor(PreferenceTab tab) {
    switch (tab) {
    case PreferenceTab::general: return QColor(142, 142, 147);
    case PreferenceTab::ignoreRules: return QColor(255, 149, 0);
    case PreferenceTab::shortcuts: return QColor(88, 86, 214);
    // Shares the colour of the friends tab by falling through.
    case PreferenceTab::catCompanion:
    case PreferenceTab::friends: return QColor(255, 45, 85);
    case PreferenceTab::about: return QColor(52, 199, 89);
    }
    return QColor(142, 142, 147);
}
