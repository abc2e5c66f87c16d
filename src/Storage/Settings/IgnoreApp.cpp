/*
 * Converts an ignore-list entry to compact JSON text and back.
 */
#include "Storage/Settings/IgnoreApp.h"

#include <QJsonDocument>
#include <QJsonObject>

// The field appId is stored under "bundleId"; fromJsonText() reads the same key, so both must
// change together or stored entries stop decoding.
QString IgnoreApp::toJsonText() const {
    // QJsonObject keeps its keys sorted, which gives "bundleId" before "name".
    const QJsonObject object{{QStringLiteral("bundleId"), appId}, {QStringLiteral("name"), name}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<IgnoreApp> IgnoreApp::fromJsonText(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue appId = object.value(QStringLiteral("bundleId"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    // A missing key yields an undefined value, which is no string, so this covers absent and
    // mistyped members alike. Empty strings pass, and further keys are ignored.
    if (!appId.isString() || !name.isString()) {
        return std::nullopt;
    }
    return IgnoreApp{appId.toString(), name.toString()};
}
