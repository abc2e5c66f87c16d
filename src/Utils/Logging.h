#pragma once

#include "Utils/Constants.h"

#include <QByteArray>
#include <QLoggingCategory>

// Every component logs under "<bundle identifier>.<component>", e.g.
// "com.bramblewick.pelu.pasteboard-monitor". A few use the fixed prefix
// "pelu." instead and declare their category with Q_LOGGING_CATEGORY
// directly. PELU_DECLARE_LOGGING_CATEGORY declares one in a header.
#define PELU_LOGGING_CATEGORY(name, component)                                                    \
    const QLoggingCategory& name() {                                                              \
        static const QByteArray categoryName = Constants::appId().toUtf8() + "." component; \
        static const QLoggingCategory category(categoryName.constData());                         \
        return category;                                                                          \
    }
#define PELU_DECLARE_LOGGING_CATEGORY(name) Q_DECLARE_LOGGING_CATEGORY(name)
