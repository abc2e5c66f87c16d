/*
 * Fills the widget with one colour, read from the record once at construction and kept. The stored
 * colour string is tried first and the clip's text second, each against the same list of
 * notations. When both fail, painting uses a faint secondary tone instead.
 */
#include "Views/Detail/ClipRecordDetailColorContent.h"

#include "Utils/Color/ColorUtils.h"
#include "Views/Detail/ClipRecordDetailStyle.h"

#include <QPainter>

namespace {

std::optional<QColor> parse(const QString& text) {
    using Parser = std::optional<SRGBColor> (*)(QStringView);
    // The order decides: the first parser that accepts the text wins, so a string that two
    // notations could read takes the earlier one's result.
    static const Parser parsers[] = {
        ColorUtils::hexStringToColor,   ColorUtils::rgbStringToColor,   ColorUtils::appleColorStringToColor,
        ColorUtils::hslStringToColor,   ColorUtils::hwbStringToColor,   ColorUtils::lchStringToColor,
        ColorUtils::labStringToColor,   ColorUtils::oklabStringToColor, ColorUtils::oklchStringToColor,
        ColorUtils::cmykStringToColor,
    };
    for (Parser parser : parsers) {
        if (const auto color = parser(text)) {
            return color->toQColor();
        }
    }
    return std::nullopt;
}

}  // namespace

ClipRecordDetailColorContent::ClipRecordDetailColorContent(const ClipRecord& record, QWidget* parent)
    : QWidget(parent), color_(parsedColor(record)) {
    setObjectName(QStringLiteral("ClipRecordDetailColorContent"));
}

std::optional<QColor> ClipRecordDetailColorContent::parsedColor(const ClipRecord& record) {
    // A stored colour that is present but that no parser can read also falls through to the text.
    if (auto color = parse(record.color.value_or(QString()))) {
        return color;
    }
    return parse(record.text.value_or(QString()));
}

QColor ClipRecordDetailColorContent::displayColor() const {
    if (color_) {
        return *color_;
    }
    // Worked out at each call and not stored in color_, so the fallback follows the scheme at the
    // next paint.
    return ClipRecordDetailStyle::withOpacity(
        ClipRecordDetailStyle::secondary(ClipRecordDetailStyle::colorScheme(this)), 0.25);
}

void ClipRecordDetailColorContent::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), displayColor());
}
