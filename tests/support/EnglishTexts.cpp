/*
 * Swaps the shared language and the default locale for American English; locale_,
 * default-constructed, has already captured the earlier default for the destructor.
 */
#include "support/EnglishTexts.h"

#include "Utils/Localization/L10n.h"

namespace pelutest {

EnglishTexts::EnglishTexts() : language_(L10n::shared().language()) {
    L10n::shared().setLanguage(QStringLiteral("en"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

EnglishTexts::~EnglishTexts() {
    L10n::shared().setLanguage(language_);
    QLocale::setDefault(locale_);
}

}  // namespace pelutest
