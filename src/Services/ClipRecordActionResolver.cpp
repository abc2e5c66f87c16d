#include "Services/ClipRecordActionResolver.h"

#include "Utils/ColorUtils/ColorUtils.h"

#include <algorithm>

namespace ClipRecordActionResolver {

namespace {

ClipRecordAction colorAction(const char *id, const char *title, QStringList keywords, QString output,
                             ColorFormat format)
{
    return ClipRecordAction{QString::fromLatin1(id), QString::fromLatin1(title), std::move(keywords),
                            std::move(output), ClipRecordType::color, format, true, std::nullopt};
}

} // namespace

QList<ClipRecordAction> colorActions(const std::optional<QString> &color, const std::optional<QString> &text)
{
    const std::optional<QString> &source = color ? color : text;
    if (!source)
        return {};
    const auto parsed = ColorUtils::stringToColor(*source);
    if (!parsed)
        return {};
    const SRGBColor &c = *parsed;
    using ColorUtils::formatColorString;
    return {
        colorAction("color.hex", "Convert to HEX", {"hex", "css", "color"}, formatColorString(c, ColorFormat::hex),
                    ColorFormat::hex),
        colorAction("color.rgb", "Convert to RGB", {"rgb", "rgba", "css", "color"},
                    formatColorString(c, ColorFormat::rgb), ColorFormat::rgb),
        colorAction("color.rgba", "Convert to RGBA", {"rgba", "rgb", "color", "css", "alpha"},
                    ColorUtils::rgbaString(c), ColorFormat::rgb),
        colorAction("color.hsl", "Convert to HSL", {"hsl", "hsla", "css", "color"},
                    formatColorString(c, ColorFormat::hsl), ColorFormat::hsl),
        colorAction("color.hwb", "Convert to HWB", {"hwb", "css", "color"}, formatColorString(c, ColorFormat::hwb),
                    ColorFormat::hwb),
        colorAction("color.cmyk", "Convert to CMYK", {"cmyk", "print", "color"},
                    formatColorString(c, ColorFormat::cmyk), ColorFormat::cmyk),
        colorAction("color.lab", "Convert to Lab", {"lab", "cie", "css", "color"},
                    formatColorString(c, ColorFormat::lab), ColorFormat::lab),
        colorAction("color.lch", "Convert to LCH", {"lch", "cie", "css", "color"},
                    formatColorString(c, ColorFormat::lch), ColorFormat::lch),
        colorAction("color.oklab", "Convert to OKLab", {"oklab", "css", "color"},
                    formatColorString(c, ColorFormat::oklab), ColorFormat::oklab),
        colorAction("color.oklch", "Convert to OKLCH", {"oklch", "css", "color"},
                    formatColorString(c, ColorFormat::oklch), ColorFormat::oklch),
    };
}

QList<ClipRecordAction> colorActions(const ClipRecord &clip)
{
    return colorActions(clip.color, clip.text);
}

QList<ClipRecordAction> textActions(const ClipRecord &clip)
{
    return textActions(clip.type, clip.text);
}

QList<ClipRecordAction> rankedActions(QList<ClipRecordAction> candidates, QStringView query)
{
    struct Scored {
        qsizetype index;
        int score;
    };
    QList<Scored> kept;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (const auto score = candidates[i].matchScore(query))
            kept.append({i, *score});
    }
    std::sort(kept.begin(), kept.end(), [](const Scored &a, const Scored &b) {
        return a.score != b.score ? a.score < b.score : a.index < b.index;
    });
    QList<ClipRecordAction> result;
    result.reserve(kept.size());
    for (const Scored &s : kept)
        result.append(std::move(candidates[s.index]));
    return result;
}

QList<ClipRecordAction> filteredActions(const ClipRecord &clip, QStringView query)
{
    return rankedActions(textActions(clip) + colorActions(clip), query);
}

} // namespace ClipRecordActionResolver
