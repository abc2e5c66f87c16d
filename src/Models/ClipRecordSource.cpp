/*
 * Builds the program's own source entry on first use and shares it.
 */
#include "Models/ClipRecordSource.h"

#include "Base/Constants.h"

const ClipRecordSource& ClipRecordSource::pelu() {
    static const ClipRecordSource source{QStringLiteral("Pelu"), Constants::appId()};
    return source;
}
