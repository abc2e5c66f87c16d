#pragma once

#include "Utils/RichText/RichTextAttributedString.h"

#include <QColor>
#include <QList>

#include <optional>

// The readability fallback page of coloured text: a near-white or near-black
// grey, whichever gives the text the better WCAG contrast.
namespace ClipRecordRichTextReadabilityResolver {

struct ForegroundColorCoverage {
    QColor color;  // in sRGB
    int length = 0;
};

QColor fallbackLightBackground();
QColor fallbackDarkBackground();
QColor defaultForegroundColor();

std::optional<QColor> backgroundColor(const RichTextAttributedString& string,
                                      bool usesDefaultForegroundColorWhenMissing);

QList<ForegroundColorCoverage> foregroundColorCoverages(const RichTextAttributedString& string);
double contrastScore(const QList<ForegroundColorCoverage>& coverages, const QColor& background);

}  // namespace ClipRecordRichTextReadabilityResolver
