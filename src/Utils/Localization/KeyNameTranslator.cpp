/*
 * Answers one Qt shortcut word and returns a null string otherwise, which lets Qt ask other
 * translators.
 */
#include "Utils/Localization/KeyNameTranslator.h"

#include <cstring>

QString KeyNameTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
    if (context && sourceText && std::strcmp(context, "QShortcut") == 0 && std::strcmp(sourceText, "Meta") == 0) {
        return QStringLiteral("Super");
    }
    return {};
}
