#pragma once

#include <QLoggingCategory>

// Every component logs under "com.bramblewick.pelu.<component>"; a few use the
// fixed prefix "pelu." and declare their category with Q_LOGGING_CATEGORY directly.
#define PELU_LOGGING_CATEGORY(name, component) \
    Q_LOGGING_CATEGORY(name, "com.bramblewick.pelu." component)
#define PELU_DECLARE_LOGGING_CATEGORY(name) Q_DECLARE_LOGGING_CATEGORY(name)
