#pragma once

#include "Base/ColorScheme.h"
#include "Utils/RichText/RichTextAttributedString.h"

#include <QColor>

#include <optional>

// The formatted text of a rich-text card.
struct RichTextCardPayload {
    // Fonts adjusted, at most 15 lines, uncoloured runs adaptive when asked.
    RichTextAttributedString attributedString;
    std::optional<QColor> backgroundColor;
    // The scheme the text is drawn in; none: the card's own.
    std::optional<ColorScheme> internalColorScheme;
    bool usesAdaptiveDefaultForegroundColor = false;
};
