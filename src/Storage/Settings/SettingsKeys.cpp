/*
 * Converts setting values to and from the JSON values kept in the settings file. Encoders return
 * an undefined value when there is nothing to store, and decoders check the JSON type before they
 * read. Enumerations and ignored applications are JSON text inside a JSON string, so they are
 * decoded in two steps.
 */
#include "Storage/Settings/SettingsKeys.h"

#include <QJsonDocument>

#include <cmath>

std::optional<bool> SettingsCodec<bool>::decode(const QJsonValue& stored) {
    // Without this test toBool() would quietly turn a number or a text into false.
    if (!stored.isBool()) {
        return std::nullopt;
    }
    return stored.toBool();
}

QJsonValue SettingsCodec<double>::encode(double value) {
    // JSON has no form for infinity or NaN, so such a value removes the key.
    if (!std::isfinite(value)) {
        return QJsonValue(QJsonValue::Undefined);
    }
    return value;
}

std::optional<double> SettingsCodec<double>::decode(const QJsonValue& stored) {
    if (!stored.isDouble() || !std::isfinite(stored.toDouble())) {
        return std::nullopt;
    }
    return stored.toDouble();
}

QJsonValue SettingsCodec<std::optional<QDateTime>>::encode(const std::optional<QDateTime>& value) {
    if (!value || !value->isValid()) {
        return QJsonValue(QJsonValue::Undefined);
    }
    // UTC keeps the moment independent of the time zone it is read in: 12:00 at UTC+2 is stored as
    // 10:00 with a trailing "Z".
    return value->toUTC().toString(Qt::ISODateWithMs);
}

// The outer optional tells whether decoding worked, the inner one is the setting's value. A
// missing date is never stored, so a successful result here holds a date.
std::optional<std::optional<QDateTime>> SettingsCodec<std::optional<QDateTime>>::decode(
    const QJsonValue& stored) {
    if (!stored.isString()) {
        return std::nullopt;
    }
    const QDateTime date = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return std::optional<QDateTime>(date);
}

namespace SettingsJson {

QString encodeString(const QString& text) {
    // The compact array form is ["..."]; the element's text sits between the brackets.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // For the text left, the array form has 8 bytes; dropping the first and the last leaves the 6
    // of "left" with its quotes.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

std::optional<QString> decodeString(const QString& jsonText) {
    QJsonParseError error{};
    // The text is wrapped in brackets to make it an array document, the reverse of encodeString().
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + jsonText.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    const QJsonArray array = document.array();
    // Wrapping also makes an empty text or "a","b" valid JSON; the size check rejects these, with
    // zero and two elements.
    if (array.size() != 1 || !array.at(0).isString()) {
        return std::nullopt;
    }
    return array.at(0).toString();
}

}  // namespace SettingsJson

std::optional<ColorFormat> SettingsCodec<ColorFormat>::decode(const QJsonValue& stored) {
    if (!stored.isString()) {
        return std::nullopt;
    }
    const std::optional<QString> raw = SettingsJson::decodeString(stored.toString());
    if (!raw) {
        return std::nullopt;
    }
    return colorFormatFromRaw(*raw);
}

QJsonValue SettingsCodec<QList<IgnoreApp>>::encode(const QList<IgnoreApp>& apps) {
    QJsonArray array;
    for (const IgnoreApp& app : apps) {
        array.append(app.toJsonText());
    }
    return array;
}

std::optional<QList<IgnoreApp>> SettingsCodec<QList<IgnoreApp>>::decode(const QJsonValue& stored) {
    if (!stored.isArray()) {
        return std::nullopt;
    }
    QList<IgnoreApp> apps;
    for (const QJsonValue& element : stored.toArray()) {
        if (!element.isString()) {
            continue;
        }
        if (std::optional<IgnoreApp> app = IgnoreApp::fromJsonText(element.toString())) {
            apps.append(*app);
        }
    }
    // An empty array gives an empty list, not none, so a cleared list stays distinct from a value
    // that does not decode.
    return apps;
}

namespace SettingsKeys {
// The list is kept by hand: a new typed key must be added here too, or it will be missing from the
// names.
const QStringList& allNames() {
    static const QStringList names{
        showInMenuBar.name,           playSound.name,
        mainWindowLightBackdropTintAlpha.name, mainWindowDarkBackdropTintAlpha.name,
        saveRemoteClipboardContent.name, historyRetentionDuration.name,
        lastHistoryCleanupAt.name,    panelDockEdge.name,
        screenColorOutputFormat.name, showCatCompanion.name,
        catCompanionVariant.name,     ignoreApps.name,
        hasSeededSampleData.name,
    };
    return names;
}
}  // namespace SettingsKeys
