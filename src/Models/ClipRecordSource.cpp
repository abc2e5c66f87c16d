#include "Models/ClipRecordSource.h"

#include "Utils/Constants.h"

const ClipRecordSource& ClipRecordSource::pelu() {
    static const ClipRecordSource source{QStringLiteral("Pelu"), Constants::bundleIdentifier()};
    return source;
}
