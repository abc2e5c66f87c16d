/*
 * Turns a clip's colour into a fixed list of conversions and ranks any list of conversions against
 * a query. The colour is parsed once, then formatted by walking a static table. filteredActions
 * joins text and colour conversions and passes them to rankedActions, which drops, sorts and moves
 * them.
 */
#include "Services/ClipRecordActionResolver.h"

#include "Utils/Color/ColorUtils.h"

#include <algorithm>

namespace ClipRecordActionResolver {

namespace {

// The fixed part of each colour conversion, built once and shared by every list.
struct ColorActionKind {
    QString id;
    QString title;
    QStringList keywords;
    ColorFormat format;
    // Selects rgbaString() instead of the formatter; the action still carries ColorFormat::rgb, so
    // its id is what tells it from "color.rgb".
    bool alwaysRGBA = false;
};

const QList<ColorActionKind> &colorActionKinds()
{
    static const QList<ColorActionKind> kinds = {
        {"color.hex", "Convert to HEX", {"hex", "css", "color"}, ColorFormat::hex},
        {"color.rgb", "Convert to RGB", {"rgb", "rgba", "css", "color"}, ColorFormat::rgb},
        {"color.rgba", "Convert to RGBA", {"rgba", "rgb", "color", "css", "alpha"}, ColorFormat::rgb, true},
        {"color.hsl", "Convert to HSL", {"hsl", "hsla", "css", "color"}, ColorFormat::hsl},
        {"color.hwb", "Convert to HWB", {"hwb", "css", "color"}, ColorFormat::hwb},
        {"color.cmyk", "Convert to CMYK", {"cmyk", "print", "color"}, ColorFormat::cmyk},
        {"color.lab", "Convert to Lab", {"lab", "cie", "css", "color"}, ColorFormat::lab},
        {"color.lch", "Convert to LCH", {"lch", "cie", "css", "color"}, ColorFormat::lch},
        {"color.oklab", "Convert to OKLab", {"oklab", "css", "color"}, ColorFormat::oklab},
        {"color.oklch", "Convert to OKLCH", {"oklch", "css", "color"}, ColorFormat::oklch},
    };
    return kinds;
}

} // namespace

QList<ClipRecordAction> colorActions(const std::optional<QString> &color, const std::optional<QString> &text)
{
    // A colour text that is present wins even if it does not parse; the clip's text is not tried
    // after it.
    const std::optional<QString> &source = color ? color : text;
    if (!source)
        return {};
    const auto parsed = ColorUtils::stringToColor(*source);
    if (!parsed)
        return {};
    QList<ClipRecordAction> actions;
    actions.reserve(colorActionKinds().size());
    for (const ColorActionKind &kind : colorActionKinds()) {
        QString output = kind.alwaysRGBA ? ColorUtils::rgbaString(*parsed)
                                         : ColorUtils::formatColorString(*parsed, kind.format);
        actions.append(ClipRecordAction{kind.id, kind.title, kind.keywords, std::move(output), ClipRecordType::color,
                                        kind.format, true, std::nullopt});
    }
    return actions;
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
    // Lower scores come first. std::sort is not stable, so the index breaks ties: scores 2, 0, 2
    // for candidates 0, 1, 2 give the order 1, 0, 2.
    std::sort(kept.begin(), kept.end(), [](const Scored &a, const Scored &b) {
        return a.score != b.score ? a.score < b.score : a.index < b.index;
    });
    QList<ClipRecordAction> result;
    result.reserve(kept.size());
    // Each index occurs once in kept, so no action is moved from twice.
    for (const Scored &s : kept)
        result.append(std::move(candidates[s.index]));
    return result;
}

QList<ClipRecordAction> filteredActions(const ClipRecord &clip, QStringView query)
{
    // Text conversions go first, so on equal scores they stay ahead of the colour ones.
    return rankedActions(textActions(clip) + colorActions(clip), query);
}

} // namespace ClipRecordActionResolver
