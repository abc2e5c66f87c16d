#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

// One application whose copies are not captured.
struct IgnoreApp {
    QString appId;
    QString name;

    bool operator==(const IgnoreApp&) const = default;

    // The stored form: a JSON object with sorted keys,
    // {"bundleId":"...","name":"..."}.
    QString toJsonText() const;
    // Both keys are required and must hold texts; anything else gives none.
    static std::optional<IgnoreApp> fromJsonText(const QString& text);
};

inline size_t qHash(const IgnoreApp& app, size_t seed = 0) {
    return qHashMulti(seed, app.appId, app.name);
}
