/*
 * Picks a light or dark grey page by scoring the text's colours against both. The runs are first
 * reduced to pairs of colour and character count; each page then gets the mean contrast weighted
 * by those counts, and the higher score wins.
 */
#include "Utils/RichText/ClipRecordRichTextReadabilityResolver.h"

#include "Utils/RichText/ClipRecordRichTextColorMetrics.h"

namespace ClipRecordRichTextReadabilityResolver {

using namespace ClipRecordRichTextColorMetrics;

QColor fallbackLightBackground() {
    static const QColor color = QColor::fromRgbF(0.97f, 0.97f, 0.97f, 1.0f);
    return color;
}

QColor fallbackDarkBackground() {
    static const QColor color = QColor::fromRgbF(0.08f, 0.08f, 0.08f, 1.0f);
    return color;
}

QColor defaultForegroundColor() {
    static const QColor color = QColor::fromRgbF(0, 0, 0, 1);
    return color;
}

QList<ForegroundColorCoverage> foregroundColorCoverages(const RichTextAttributedString& string) {
    QList<ForegroundColorCoverage> result;
    for (const RichTextRun& run : string.runs()) {
        // Uncoloured runs are left out, so a partly coloured text is judged by its coloured runs
        // alone.
        if (!run.format.hasProperty(QTextFormat::ForegroundBrush)) {
            continue;
        }
        const QBrush brush = run.format.foreground();
        if (brush.style() == Qt::NoBrush) {
            continue;
        }
        const auto color = convertedColor(brush.color());
        // Nearly transparent text can hardly be seen on either page, so it has no say.
        if (!color || color->alphaF() <= 0.05) {
            continue;
        }
        const int n = meaningfulCharacterCount(string.text(), run.start, run.length);
        if (n > 0) {
            result.append(ForegroundColorCoverage{*color, n});
        }
    }
    return result;
}

// Thirty black characters and ten white ones score about 15.0 on the light grey, (30 × 19.7 + 10 ×
// 1.07) / 40, and about 5.4 on the dark one.
double contrastScore(const QList<ForegroundColorCoverage>& coverages, const QColor& background) {
    qint64 total = 0;
    for (const auto& coverage : coverages) {
        total += coverage.length;
    }
    if (total < 1) {
        return 0;
    }
    double sum = 0;
    const auto b = convertedColor(background);
    for (const auto& coverage : coverages) {
        const auto f = convertedColor(coverage.color);
        // A colour that cannot be converted keeps ratio 0 but still counts in the total, which
        // lowers the mean.
        double ratio = 0;
        if (f && b) {
            const double a = f->alphaF();
            // Translucent text is blended with the page first, because luminance ignores alpha.
            const QColor composite = QColor::fromRgbF(float(a * f->redF() + (1 - a) * b->redF()),
                                                      float(a * f->greenF() + (1 - a) * b->greenF()),
                                                      float(a * f->blueF() + (1 - a) * b->blueF()), 1.0f);
            const double lc = relativeLuminance(composite);
            const double lb = relativeLuminance(*b);
            ratio = (std::max(lc, lb) + 0.05) / (std::min(lc, lb) + 0.05);
        }
        sum += ratio * coverage.length;
    }
    return sum / double(total);
}

std::optional<QColor> backgroundColor(const RichTextAttributedString& string,
                                      bool usesDefaultForegroundColorWhenMissing) {
    QList<ForegroundColorCoverage> coverages = foregroundColorCoverages(string);
    // Black stands in only when no run gave a usable colour; blank text still has no coverage and
    // yields no background.
    if (usesDefaultForegroundColorWhenMissing && coverages.isEmpty()) {
        const int n = meaningfulCharacterCount(string.text());
        if (n > 0) {
            coverages.append(ForegroundColorCoverage{defaultForegroundColor(), n});
        }
    }
    if (coverages.isEmpty()) {
        return std::nullopt;
    }
    const double light = contrastScore(coverages, fallbackLightBackground());
    const double dark = contrastScore(coverages, fallbackDarkBackground());
    // A tie goes to the light grey.
    return light < dark ? fallbackDarkBackground() : fallbackLightBackground();
}

}  // namespace ClipRecordRichTextReadabilityResolver
