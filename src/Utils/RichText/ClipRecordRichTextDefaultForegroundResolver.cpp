/*
 * Marks the uncoloured runs of a copied string as adaptive, and names the matching default colour
 * for CSS.
 */
#include "Utils/RichText/ClipRecordRichTextDefaultForegroundResolver.h"

namespace ClipRecordRichTextDefaultForegroundResolver {

RichTextAttributedString attributedString(const RichTextAttributedString& string,
                                          bool usesAdaptiveDefaultForegroundColor) {
    if (!usesAdaptiveDefaultForegroundColor || string.isEmpty()) {
        return string;
    }
    RichTextAttributedString copy = string;
    copy.modifyRuns([](RichTextRun& run) {
        // Only a marker is set, not a brush, so the run still counts as uncoloured for code that
        // looks for ForegroundBrush.
        if (!run.format.hasProperty(QTextFormat::ForegroundBrush)) {
            run.format.setProperty(RichTextAttributedString::adaptiveForegroundProperty, true);
        }
    });
    return copy;
}

QString cssColor(std::optional<ColorScheme> scheme) {
    // An empty scheme compares unequal to dark and so gives black.
    return scheme == ColorScheme::dark ? QStringLiteral("rgb(255, 255, 255)") : QStringLiteral("rgb(0, 0, 0)");
}

}  // namespace ClipRecordRichTextDefaultForegroundResolver
