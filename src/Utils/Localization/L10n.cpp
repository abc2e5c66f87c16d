/*
 * Looks up interface texts by key in tables loaded from JSON resources and fills their
 * placeholders. text() asks effectiveLanguage() on each call, which turns the choice or the
 * system's preferences into a table code. The choice is the one member that changes after
 * construction; a mutex guards it, and signals are emitted once the mutex is released. The tables
 * are built on first use and only read from then on.
 */
#include "Utils/Localization/L10n.h"

#include "Base/Logging.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

PELU_LOGGING_CATEGORY(lcL10n, "l10n")

namespace {

const QString systemLanguage = QStringLiteral("system");

// A missing file, or one that holds no JSON object, yields an empty table, so lookups in it fall
// through to English or to the key.
QHash<QString, QString> loadTable(const QString& code) {
    QFile file(QStringLiteral(":/l10n/%1.json").arg(code));
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcL10n).noquote() << "❌ Missing localisation table" << code;
        return {};
    }
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    QHash<QString, QString> table;
    table.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

// "zh_TW.UTF-8@mod" -> "zh-TW"; "C" and "POSIX" name no language.
QString languageIdentifier(QString value) {
    value = value.trimmed();
    const qsizetype at = value.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        value.truncate(at);
    }
    const qsizetype dot = value.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        value.truncate(dot);
    }
    // Compared only after the cuts above, so that "C.UTF-8" is recognised as well.
    if (value == QLatin1String("C") || value == QLatin1String("POSIX")) {
        return {};
    }
    return value.replace(QLatin1Char('_'), QLatin1Char('-'));
}

QString integerText(const QVariant& argument) {
    bool ok = false;
    const qlonglong number = argument.toLongLong(&ok);
    // An argument that does not convert to a number is inserted as its text instead of as 0.
    return ok ? QString::number(number) : argument.toString();
}

}  // namespace

L10n::L10n(QString language, PreferredLanguages preferredLanguages, QObject* parent)
    : QObject(parent), preferredLanguages_(std::move(preferredLanguages)), language_(std::move(language)) {}

void L10n::followStoredLanguage(const QString& stored) {
    {
        // Comparing and assigning share one lock, so no other change slips in between. The block
        // ends before the signal: QMutex is not recursive, and a slot calling language() or text()
        // on this thread would deadlock.
        QMutexLocker lock(&mutex_);
        if (stored == language_) {
            return;
        }
        language_ = stored;
    }
    qCInfo(lcL10n).noquote() << "🌐 Interface language from the settings: " + stored;
    Q_EMIT languageChanged();
}

QString L10n::text(const QString& key) const {
    const auto& tables = strings();
    const auto table = tables.constFind(effectiveLanguage());
    if (table != tables.constEnd()) {
        const auto it = table->constFind(key);
        if (it != table->constEnd()) {
            return *it;
        }
    }
    // Reached when the language has no table or when its table lacks the key, so a partly
    // translated table still works.
    const auto english = tables.constFind(QStringLiteral("en"));
    if (english != tables.constEnd()) {
        const auto it = english->constFind(key);
        if (it != english->constEnd()) {
            return *it;
        }
    }
    return key;
}

QString L10n::effectiveLanguage() const {
    const QString chosen = language();
    if (chosen == systemLanguage) {
        // Without a function the list is empty, which languageForPreferred() takes as English.
        return languageForPreferred(preferredLanguages_ ? preferredLanguages_() : QStringList());
    }
    return normalizedLanguage(chosen);
}

QString L10n::language() const {
    QMutexLocker lock(&mutex_);
    return language_;
}

void L10n::setLanguage(const QString& language) {
    {
        QMutexLocker lock(&mutex_);
        language_ = language;
    }
    Q_EMIT languageAssigned(language);
    Q_EMIT languageChanged();
}

QString L10n::normalizedLanguage(const QString& stored) {
    static const QHash<QString, QString> table{
        {QStringLiteral("auto"), QStringLiteral("system")}, {QStringLiteral("system"), QStringLiteral("system")},
        {QStringLiteral("zh"), QStringLiteral("zh")},       {QStringLiteral("zh-Hans"), QStringLiteral("zh")},
        {QStringLiteral("zh-Hant"), QStringLiteral("zh")},  {QStringLiteral("ja"), QStringLiteral("ja")},
        {QStringLiteral("ja-JP"), QStringLiteral("ja")},    {QStringLiteral("ko"), QStringLiteral("ko")},
        {QStringLiteral("ko-KR"), QStringLiteral("ko")},    {QStringLiteral("de"), QStringLiteral("de")},
        {QStringLiteral("de-DE"), QStringLiteral("de")},    {QStringLiteral("de-AT"), QStringLiteral("de")},
        {QStringLiteral("de-CH"), QStringLiteral("de")},
    };
    return table.value(stored, stored);
}

QString L10n::languageForPreferred(const QStringList& preferred) {
    // Later entries are not consulted: "fr-FR" followed by "de-DE" gives "en", not "de".
    const QString first = preferred.isEmpty() ? QStringLiteral("en") : preferred.first();
    for (const char* code : {"zh", "ja", "ko", "de"}) {
        if (first.startsWith(QLatin1String(code))) {
            return QString::fromLatin1(code);
        }
    }
    return QStringLiteral("en");
}

QStringList L10n::systemPreferredLanguages() {
    QStringList result;
    const QString languageList = qEnvironmentVariable("LANGUAGE");
    // The order of entries is the order of preference. LANGUAGE "de_AT:en" with LANG "ja_JP.UTF-8"
    // and no LC variables gives "de-AT", "en", "ja-JP".
    for (const QString& entry : languageList.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString identifier = languageIdentifier(entry);
        if (!identifier.isEmpty()) {
            result.append(identifier);
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty()) {
            continue;
        }
        const QString identifier = languageIdentifier(value);
        if (!identifier.isEmpty() && !result.contains(identifier)) {
            result.append(identifier);
        }
        // The first variable that is set decides, even when it adds nothing: with LC_ALL=C, LANG
        // is not consulted.
        break;
    }
    return result;
}

// Scans the pattern once and writes to a separate string, so a percent sign inside an argument is
// not taken for a placeholder. "%2$@ of %1$lld" with the arguments 5 and "a" gives "a of 5".
QString L10n::format(const QString& pattern, const QVariantList& args) {
    QString out;
    out.reserve(pattern.size() + 16);
    qsizetype next = 0;  // the next sequential argument
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%')) {
            out.append(c);
            ++i;
            continue;
        }
        if (i + 1 < n && pattern.at(i + 1) == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            i += 2;
            continue;
        }
        // Optional position: one to three digits followed by '$'.
        qsizetype j = i + 1;
        qsizetype position = -1;
        {
            qsizetype k = j;
            int value = 0;
            // isDigit() also accepts digits of other scripts, while subtracting '0' is right only
            // for ASCII, hence the second test. Three digits keep the value at 999 or below.
            while (k < n && k - j < 3 && pattern.at(k).isDigit() && pattern.at(k).unicode() < 128) {
                value = value * 10 + (pattern.at(k).unicode() - '0');
                ++k;
            }
            // The digits count only when '$' follows and the number is at least 1. Otherwise j
            // stays where it was and the conversion check meets the digit, so "%5d" is kept as
            // text.
            if (k > j && k < n && pattern.at(k) == QLatin1Char('$') && value > 0) {
                position = value - 1;
                j = k + 1;
            }
        }
        // Conversion: @, or an integer conversion with up to two 'l's.
        bool isObject = false;
        bool isInteger = false;
        qsizetype k = j;
        if (k < n && pattern.at(k) == QLatin1Char('@')) {
            isObject = true;
            ++k;
        } else {
            int longs = 0;
            while (k < n && longs < 2 && pattern.at(k) == QLatin1Char('l')) {
                ++longs;
                ++k;
            }
            if (k < n && (pattern.at(k) == QLatin1Char('d') || pattern.at(k) == QLatin1Char('i') ||
                          pattern.at(k) == QLatin1Char('u'))) {
                isInteger = true;
                ++k;
            }
        }
        if (!isObject && !isInteger) {
            // Not ours: keep the text as it is.
            out.append(c);
            // Only the percent sign has been copied; the characters after it are scanned again as
            // ordinary text.
            ++i;
            continue;
        }
        // A positional placeholder does not advance the sequence: "%2$@ %@" takes the second
        // argument, then the first.
        const qsizetype index = position >= 0 ? position : next++;
        if (index < args.size()) {
            const QVariant& argument = args.at(index);
            out.append(isObject ? argument.toString() : integerText(argument));
        }
        i = k;
    }
    return out;
}

const QHash<QString, QHash<QString, QString>>& L10n::strings() {
    // Initialising a function-local static is thread-safe, so concurrent first callers load the
    // tables once. The returned reference stays valid until the statics are destroyed at exit.
    static const QHash<QString, QHash<QString, QString>> tables = [] {
        QHash<QString, QHash<QString, QString>> result;
        // A code that languageForPreferred() can return needs its table here, or its users see
        // English.
        for (const char* code : {"en", "zh", "de", "ja", "ko"}) {
            result.insert(QString::fromLatin1(code), loadTable(QString::fromLatin1(code)));
        }
        return result;
    }();
    return tables;
}
