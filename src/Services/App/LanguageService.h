#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

class L10n;

// The in-app language override as a fixed list of choices over L10n's language.
class LanguageService {
public:
    // The choices, in picker order. Raw values: "system", "en", "de", "ja", "ko", "zh".
    struct Language {
        enum Value { system, english, german, japanese, korean, chinese };

        constexpr Language(Value v = system) : value(v) {}
        constexpr operator Value() const { return value; }

        static const QList<Language>& allCases();
        // Exact match of the whole text; anything else gives none.
        static std::optional<Language> fromRaw(QStringView raw);
        QString rawValue() const;
        // Each language's own name; "system" uses the current text of
        // "system_language" (from `l10n`, else L10n::shared()).
        QString displayName() const;
        QString displayName(const L10n& l10n) const;

        Value value;
    };

    // Uses L10n::shared() unless another L10n is given. Logs the language in force.
    explicit LanguageService(L10n* l10n = nullptr);

    // The case whose raw value is L10n's stored language; `system` when none matches.
    Language currentLanguage() const;
    // Stores the case's raw value through L10n, which persists it and
    // tells every view to look its texts up again.
    void setCurrentLanguage(Language language);

private:
    L10n& l10n_;
};
