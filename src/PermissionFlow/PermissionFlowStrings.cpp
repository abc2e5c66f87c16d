/*
 * Looks up the flow's texts by key in JSON tables built into the program. The locale picks a
 * language, whose table is loaded on first use and kept; an absent text falls back to English,
 * then to the key itself.
 */
#include "PermissionFlow/PermissionFlowStrings.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>

namespace {
QHash<QString, QString> loadFlowTable(const QString& language) {
    QHash<QString, QString> table;
    QFile file(QStringLiteral(":/permission-flow/%1.json").arg(language));
    if (!file.open(QIODevice::ReadOnly)) {
        return table;
    }
    // Malformed JSON gives an empty object, and a value that isn't a string becomes an empty text,
    // which text() treats as absent.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

const QHash<QString, QString>& table(const QString& language) {
    static QMutex mutex;
    static QHash<QString, QHash<QString, QString>> tables;
    QMutexLocker lock(&mutex);
    auto it = tables.find(language);
    if (it == tables.end()) {
        // An empty table is stored too, so a missing file is not tried again.
        it = tables.insert(language, loadFlowTable(language));
    }
    return *it;
}

QString languageOf(const std::optional<QString>& localeIdentifier) {
    const QString locale = localeIdentifier ? *localeIdentifier : QLocale().name();
    for (const char* code : {"zh", "de", "ja", "ko", "en"}) {
        // Only the beginning counts: "zh-Hant" and "zh_CN" both read zh, while "fr_FR" falls to
        // en.
        if (locale.startsWith(QLatin1String(code))) {
            return QString::fromLatin1(code);
        }
    }
    return QStringLiteral("en");
}
}  // namespace

QString PermissionFlowStrings::text(const QString& key, const std::optional<QString>& localeIdentifier) {
    const QString language = languageOf(localeIdentifier);
    const QString found = table(language).value(key);
    if (!found.isEmpty()) {
        return found;
    }
    const QString english = table(QStringLiteral("en")).value(key);
    return english.isEmpty() ? key : english;
}
