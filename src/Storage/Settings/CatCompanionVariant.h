#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The look of the cat companion. Raw values are the case names.
struct CatCompanionVariant {
    enum Value { cream, orange, grey, white };

    constexpr CatCompanionVariant(Value v = orange) : value(v) {}
    constexpr operator Value() const { return value; }

    static const QList<CatCompanionVariant>& allCases();
    // Exact, case-sensitive match against the raw values.
    static std::optional<CatCompanionVariant> fromRaw(QStringView raw);
    QString rawValue() const;

    // The cat's name: Chinese only for the language code "zh" exactly,
    // English for every other code.
    QString displayName(const QString& languageCode) const;

    // The sprite sheet of this colour: "original" for cream, else the raw value.
    QString spriteSheetID() const;

    Value value;
};

inline QString rawValue(CatCompanionVariant variant) { return variant.rawValue(); }
inline size_t qHash(CatCompanionVariant variant, size_t seed = 0) {
    return ::qHash(int(variant.value), seed);
}
