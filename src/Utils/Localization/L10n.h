#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <type_traits>

// The single source of localised text. Five tables are built in: "en", "zh",
// "de", "ja" and "ko". A lookup tries the effective language, then English,
// then returns the key itself.
//
// The user's choice is "system" or a language code; LanguageSettingLink keeps
// it in the settings under "appLanguage". "system" follows the system's
// preferred languages (LANGUAGE, then LC_ALL / LC_MESSAGES / LANG), reduced to
// "zh", "ja", "ko", "de", else "en".
//
// Table texts hold placeholders (%@, %d, %lld, %1$@, %2$@). Fill them with
// format() or text(key, args...), never with printf-style functions.
class L10n : public QObject {
    Q_OBJECT

public:
    using PreferredLanguages = std::function<QStringList()>;

    // Starts with `language` as the choice (LanguageSettingLink::makeL10n
    // starts it with the stored one and keeps the two in step).
    explicit L10n(QString language, PreferredLanguages preferredLanguages = systemPreferredLanguages,
                  QObject* parent = nullptr);

    // The process-wide instance over the shared settings, created on first
    // use. It is made where the settings are known: LanguageSettingLink.cpp.
    static L10n& shared();

    // The key's text in the effective language, else in English, else the key.
    QString text(const QString& key) const;
    QString operator[](const QString& key) const { return text(key); }

    // The key's text with its placeholders filled from `args`.
    template <typename... Args>
    QString text(const QString& key, const Args&... args) const {
        return format(text(key), QVariantList{toVariant(args)...});
    }

    // The code used for lookups: "en", "zh", "de", "ja", "ko", or another
    // stored code (which then yields the English texts). Read afresh each time.
    QString effectiveLanguage() const;

    // The choice; assigning emits languageAssigned() (which stores it
    // unchanged under "appLanguage"), then languageChanged().
    QString language() const;
    void setLanguage(const QString& language);

    // The stored choice changed elsewhere (an edit of the settings file while
    // running): it takes effect as an assignment would, without being stored
    // again. Nothing happens when it is the choice already.
    void followStoredLanguage(const QString& stored);

    // "auto" -> "system"; "zh-Hans"/"zh-Hant" -> "zh"; "ja-JP" -> "ja";
    // "ko-KR" -> "ko"; "de-DE"/"de-AT"/"de-CH" -> "de"; anything else unchanged.
    static QString normalizedLanguage(const QString& stored);

    // The table language for a list of preferred language identifiers: the
    // first identifier reduced by prefix to "zh", "ja", "ko" or "de", else "en".
    static QString languageForPreferred(const QStringList& preferred);

    // The system's preferred languages as identifiers such as "zh-TW":
    // LANGUAGE's entries, then the first set of LC_ALL, LC_MESSAGES, LANG.
    static QStringList systemPreferredLanguages();

    // Fills %@, %d, %i, %u, %ld, %lld (and their positional forms %1$@ ...)
    // from `args` in order; "%%" is a percent sign. Unknown conversions
    // (%s, %n, ...) stay as they are; a placeholder without an argument
    // becomes empty; extra arguments are ignored.
    static QString format(const QString& pattern, const QVariantList& args);

    // Language code -> key -> text, for the five built-in tables.
    static const QHash<QString, QHash<QString, QString>>& strings();

Q_SIGNALS:
    // Emitted by every assignment of language(), before languageChanged().
    void languageAssigned(const QString& language);
    // Emitted after every assignment of language() and every change of the
    // stored choice: texts should be looked up again.
    void languageChanged();

private:
    template <typename T>
    static QVariant toVariant(const T& value) {
        if constexpr (std::is_convertible_v<T, QString>) {
            return QVariant(QString(value));
        } else {
            return QVariant::fromValue(value);
        }
    }

    PreferredLanguages preferredLanguages_;
    mutable QMutex mutex_;
    QString language_;
};
