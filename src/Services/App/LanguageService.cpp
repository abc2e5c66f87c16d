/*
 * Offers L10n's language as a closed set of choices, each tied to a raw text. The service keeps no
 * language of its own: reading matches L10n's current text to a case, and writing hands the case's
 * raw text back to L10n, so the two cannot drift apart.
 */
#include "Services/App/LanguageService.h"

#include "Storage/Settings/SettingsEnumeration.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"

PELU_LOGGING_CATEGORY(lcLanguage, "language")

const QList<LanguageService::Language>& LanguageService::Language::allCases() {
    static const QList<Language> cases{system, english, german, japanese, korean, chinese};
    return cases;
}

QString LanguageService::Language::rawValue() const {
    switch (value) {
    case system: return QStringLiteral("system");
    case english: return QStringLiteral("en");
    case german: return QStringLiteral("de");
    case japanese: return QStringLiteral("ja");
    case korean: return QStringLiteral("ko");
    case chinese: return QStringLiteral("zh");
    }
    return QStringLiteral("system");
}

std::optional<LanguageService::Language> LanguageService::Language::fromRaw(QStringView raw) {
    return enumerationFromRaw<LanguageService::Language>(raw);
}

QString LanguageService::Language::displayName() const { return displayName(L10n::shared()); }

QString LanguageService::Language::displayName(const L10n& l10n) const {
    switch (value) {
    case system: return l10n.text(QStringLiteral("system_language"));
    case english: return QStringLiteral("English");
    case german: return QStringLiteral("Deutsch");
    case japanese: return QStringLiteral("日本語");
    case korean: return QStringLiteral("한국어");
    case chinese: return QStringLiteral("简体中文");
    }
    return {};
}

// The reference is kept, so a given L10n must outlive the service.
LanguageService::LanguageService(L10n* l10n) : l10n_(l10n ? *l10n : L10n::shared()) {
    qCInfo(lcLanguage).noquote() << "🌐 Language service initialized with: " + currentLanguage().displayName(l10n_);
}

LanguageService::Language LanguageService::currentLanguage() const {
    // A language outside the list, such as "fr", reads as `system`; L10n's own value is left as it
    // is.
    return Language::fromRaw(l10n_.language()).value_or(Language::system);
}

void LanguageService::setCurrentLanguage(Language language) {
    l10n_.setLanguage(language.rawValue());
    // The name is looked up after the assignment, so for `system` the text comes from L10n as just
    // set.
    qCInfo(lcLanguage).noquote() << "🌐 Language changed to: " + language.displayName(l10n_);
}
