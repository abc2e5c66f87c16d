#pragma once

#include "Storage/Settings/SettingsStore.h"
#include "Utils/Localization/L10n.h"

#include <QObject>

#include <memory>

// Keeps an L10n's language choice in the settings under "appLanguage": every
// assignment is stored unchanged, and a choice stored elsewhere (an edit of
// the settings file, another part of the program writing the store) takes
// effect at once. The link is a child of its L10n and ends with it.
class LanguageSettingLink : public QObject {
    Q_OBJECT
public:
    // An L10n over `store`: reads "appLanguage" ("system" when absent),
    // normalises it and writes the normalised value back when it changed.
    static std::unique_ptr<L10n> makeL10n(SettingsStore& store,
                                          L10n::PreferredLanguages preferredLanguages = L10n::systemPreferredLanguages);

    ~LanguageSettingLink() override;

private:
    LanguageSettingLink(L10n& l10n, SettingsStore& store);

    L10n& l10n_;
    SettingsStore& store_;
    SettingsObservation observation_;
};
