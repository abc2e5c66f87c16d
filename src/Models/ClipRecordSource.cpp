#include "Models/ClipRecordSource.h"

const ClipRecordSource& ClipRecordSource::pelu() {
    static const ClipRecordSource source{QStringLiteral("Pelu"), QStringLiteral("com.bramblewick.pelu")};
    return source;
}
