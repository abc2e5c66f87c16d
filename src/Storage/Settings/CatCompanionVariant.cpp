/*
 * Maps each cat variant to its stored text, shown name and sprite sheet, and finds a variant again
 * by comparing a text with the raw values of the listed cases.
 */
#include "Storage/Settings/CatCompanionVariant.h"

#include "Storage/Settings/SettingsEnumeration.h"

const QList<CatCompanionVariant>& CatCompanionVariant::allCases() {
    // A new case must be added here as well as in rawValue(); left out of this list, it could be
    // written but fromRaw() would not find it.
    static const QList<CatCompanionVariant> cases{cream, orange, grey, white};
    return cases;
}

QString CatCompanionVariant::rawValue() const {
    switch (value) {
    case cream: return QStringLiteral("cream");
    case orange: return QStringLiteral("orange");
    case grey: return QStringLiteral("grey");
    case white: return QStringLiteral("white");
    }
    // Reached only when the value is none of the four cases; the text is that of the default
    // variant.
    return QStringLiteral("orange");
}

std::optional<CatCompanionVariant> CatCompanionVariant::fromRaw(QStringView raw) {
    return enumerationFromRaw<CatCompanionVariant>(raw);
}

QString CatCompanionVariant::displayName(const QString& languageCode) const {
    const bool chinese = languageCode == QLatin1String("zh");
    switch (value) {
    case cream: return chinese ? QStringLiteral("奶糖") : QStringLiteral("Toffee");
    case orange: return chinese ? QStringLiteral("皮皮") : QStringLiteral("Pipi");
    case grey: return chinese ? QStringLiteral("灰豆") : QStringLiteral("Ash");
    case white: return chinese ? QStringLiteral("米粒") : QStringLiteral("Mili");
    }
    return {};
}

QString CatCompanionVariant::spriteSheetID() const {
    return value == cream ? QStringLiteral("original") : rawValue();
}
