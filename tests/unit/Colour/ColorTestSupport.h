/*
 * Gives the colour tests readable failure output and a comparison with a tolerance. The printers
 * sit in the global namespace beside the types they print, where GoogleTest looks them up.
 */
#pragma once

#include "Utils/Color/ColorUtils.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

inline void PrintTo(const SRGBColor &c, std::ostream *os)
{
    *os << "(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Component-wise comparison within `tolerance`.
inline ::testing::AssertionResult colorNear(const std::optional<SRGBColor> &actual, const SRGBColor &expected,
                                            double tolerance = 1e-6)
{
    // No colour is a failure with its own message, so callers may pass a parser's result
    // unchecked.
    if (!actual)
        return ::testing::AssertionFailure() << "no colour";
    const SRGBColor &a = *actual;
    // Alpha is held to the same tolerance as the channels.
    if (std::abs(a.red - expected.red) > tolerance || std::abs(a.green - expected.green) > tolerance
        || std::abs(a.blue - expected.blue) > tolerance || std::abs(a.alpha - expected.alpha) > tolerance)
        return ::testing::AssertionFailure() << "got (" << a.red << ", " << a.green << ", " << a.blue << ", "
                                             << a.alpha << ")";
    return ::testing::AssertionSuccess();
}
