#pragma once

#include <QColor>

#include <optional>

// The background a rich text is drawn on, and how its consumers treat it.
struct ClipRecordRichTextResolvedStyle {
    std::optional<QColor> backgroundColor;
    // The background is one of the two readability greys.
    bool isReadabilityFallback = false;
    // The background stands for the whole page; the chrome around follows it.
    bool affectsFooterColorScheme = false;
    // The text carries no colour: uncoloured runs take the adaptive label colour.
    bool usesAdaptiveDefaultForegroundColor = false;

    bool operator==(const ClipRecordRichTextResolvedStyle&) const = default;
};

// What one background source finds.
struct ClipRecordRichTextResolvedBackground {
    QColor color;
    bool isReadabilityFallback = false;
    bool affectsFooterColorScheme = false;
};
