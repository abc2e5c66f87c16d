/*
 * Defines log categories whose names are joined at run time; the name is a static declared before
 * its category because QLoggingCategory keeps the pointer, and the component must be a string
 * literal.
 */
#pragma once

#include "Base/Constants.h"

#include <QByteArray>
#include <QLoggingCategory>

// Every component logs under "<bundle identifier>.<component>", e.g.
// "com.bramblewick.pelu.pasteboard-monitor". PELU_DECLARE_LOGGING_CATEGORY
// declares one in a header.
#define PELU_LOGGING_CATEGORY(name, component)                                                    \
    const QLoggingCategory& name() {                                                              \
        static const QByteArray categoryName = Constants::appId().toUtf8() + "." component; \
        static const QLoggingCategory category(categoryName.constData());                         \
        return category;                                                                          \
    }
// The matching PELU_LOGGING_CATEGORY belongs in one source file, in the same namespace.
#define PELU_DECLARE_LOGGING_CATEGORY(name) Q_DECLARE_LOGGING_CATEGORY(name)
