#pragma once

#include "Models/ColorFormat.h"
#include "Storage/Settings/CatCompanionVariant.h"
#include "Storage/Settings/HistoryRetentionDuration.h"
#include "Storage/Settings/IgnoreApp.h"
#include "Storage/Settings/PanelDockEdge.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// How a value of type T sits in the settings file: encode() gives the JSON
// value stored under the key (undefined means "remove the key"); decode()
// gives none when the stored value has another type or does not decode.
template <typename T>
struct SettingsCodec;

template <>
struct SettingsCodec<bool> {
    static QJsonValue encode(bool value) { return value; }
    static std::optional<bool> decode(const QJsonValue& stored);
};

template <>
struct SettingsCodec<double> {
    static QJsonValue encode(double value);
    static std::optional<double> decode(const QJsonValue& stored);
};

// Dates: ISO 8601 text in UTC with milliseconds; none removes the key.
template <>
struct SettingsCodec<std::optional<QDateTime>> {
    static QJsonValue encode(const std::optional<QDateTime>& value);
    static std::optional<std::optional<QDateTime>> decode(const QJsonValue& stored);
};

namespace SettingsJson {
// The JSON text of a string: the text between double quotes, escaped.
QString encodeString(const QString& text);
// Decodes a JSON string text such as "\"left\""; none for anything else.
std::optional<QString> decodeString(const QString& jsonText);
}  // namespace SettingsJson

// Enumerations: stored as the JSON text of their raw value ("\"left\"").
template <typename Enum>
struct SettingsRawValueCodec {
    static QJsonValue encode(Enum value) { return SettingsJson::encodeString(rawValue(value)); }
    static std::optional<Enum> decode(const QJsonValue& stored) {
        if (!stored.isString()) {
            return std::nullopt;
        }
        const std::optional<QString> raw = SettingsJson::decodeString(stored.toString());
        if (!raw) {
            return std::nullopt;
        }
        return Enum::fromRaw(*raw);
    }
};

template <>
struct SettingsCodec<PanelDockEdge> : SettingsRawValueCodec<PanelDockEdge> {};
template <>
struct SettingsCodec<HistoryRetentionDuration> : SettingsRawValueCodec<HistoryRetentionDuration> {};
template <>
struct SettingsCodec<CatCompanionVariant> : SettingsRawValueCodec<CatCompanionVariant> {};

template <>
struct SettingsCodec<ColorFormat> {
    static QJsonValue encode(ColorFormat value) { return SettingsJson::encodeString(rawValue(value)); }
    static std::optional<ColorFormat> decode(const QJsonValue& stored);
};

// The ignore list: an array of texts, each the JSON object of one entry.
// Elements that do not decode are dropped; a stored value that is no array
// does not decode at all.
template <>
struct SettingsCodec<QList<IgnoreApp>> {
    static QJsonValue encode(const QList<IgnoreApp>& apps);
    static std::optional<QList<IgnoreApp>> decode(const QJsonValue& stored);
};

// A typed settings key: its stored name and its default.
template <typename T>
struct SettingsKey {
    using ValueType = T;
    QString name;
    T defaultValue;
};

// Every persistent setting. The name is the key in the settings file.
namespace SettingsKeys {
inline const SettingsKey<bool> showInMenuBar{QStringLiteral("showInMenuBar"), true};
inline const SettingsKey<bool> playSound{QStringLiteral("playSound"), true};
inline const SettingsKey<double> mainWindowLightBackdropTintAlpha{
    QStringLiteral("mainWindowLightBackdropTintAlpha"), 0.4};
inline const SettingsKey<double> mainWindowDarkBackdropTintAlpha{
    QStringLiteral("mainWindowDarkBackdropTintAlpha"), 0.12};
inline const SettingsKey<bool> saveRemoteClipboardContent{QStringLiteral("saveRemoteClipboardContent"), true};
inline const SettingsKey<HistoryRetentionDuration> historyRetentionDuration{
    QStringLiteral("historyRetentionDuration"), HistoryRetentionDuration::oneYear};
inline const SettingsKey<std::optional<QDateTime>> lastHistoryCleanupAt{
    QStringLiteral("lastHistoryCleanupAt"), std::nullopt};
inline const SettingsKey<PanelDockEdge> panelDockEdge{QStringLiteral("panelDockEdge"), PanelDockEdge::bottom};
inline const SettingsKey<ColorFormat> screenColorOutputFormat{QStringLiteral("screenColorOutputFormat"),
                                                               ColorFormat::hex};
inline const SettingsKey<bool> showCatCompanion{QStringLiteral("showCatCompanion"), false};
inline const SettingsKey<CatCompanionVariant> catCompanionVariant{QStringLiteral("catCompanionVariant"),
                                                                  CatCompanionVariant::orange};
// Until the list is first written: the common password managers of Linux
// desktops, by their desktop-file ids (Bitwarden's package and its Flatpak
// have different ones). A written list, whatever it holds, is kept.
inline const SettingsKey<QList<IgnoreApp>> ignoreApps{
    QStringLiteral("ignoreApps"),
    {IgnoreApp{QStringLiteral("1password"), QStringLiteral("1Password")},
     IgnoreApp{QStringLiteral("bitwarden"), QStringLiteral("Bitwarden")},
     IgnoreApp{QStringLiteral("com.bitwarden.desktop"), QStringLiteral("Bitwarden")},
     IgnoreApp{QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC")},
     IgnoreApp{QStringLiteral("org.kde.kwalletmanager5"), QStringLiteral("KWalletManager")},
     IgnoreApp{QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("Passwords and Keys")},
     IgnoreApp{QStringLiteral("org.gnome.World.Secrets"), QStringLiteral("Secrets")}}};
inline const SettingsKey<bool> hasSeededSampleData{QStringLiteral("hasSeededSampleData"), false};

// The interface language override: a plain text outside the typed keys,
// kept by L10n ("system" when absent).
inline const QString appLanguage = QStringLiteral("appLanguage");

// The names of every typed key, in table order (for the settings browser).
const QStringList& allNames();
}  // namespace SettingsKeys
