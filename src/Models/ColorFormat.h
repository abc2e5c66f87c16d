#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The notation of a colour text. Stored by its raw text, which equals the case name.
enum class ColorFormat { hex, rgb, hsl, hwb, cmyk, lab, lch, oklab, oklch };

// Every notation, in declaration order.
inline constexpr std::array<ColorFormat, 9> allColorFormats{
    ColorFormat::hex, ColorFormat::rgb,   ColorFormat::hsl,   ColorFormat::hwb,  ColorFormat::cmyk,
    ColorFormat::lab, ColorFormat::lch,   ColorFormat::oklab, ColorFormat::oklch};

inline QString rawValue(ColorFormat format)
{
    switch (format) {
    case ColorFormat::hex: return QStringLiteral("hex");
    case ColorFormat::rgb: return QStringLiteral("rgb");
    case ColorFormat::hsl: return QStringLiteral("hsl");
    case ColorFormat::hwb: return QStringLiteral("hwb");
    case ColorFormat::cmyk: return QStringLiteral("cmyk");
    case ColorFormat::lab: return QStringLiteral("lab");
    case ColorFormat::lch: return QStringLiteral("lch");
    case ColorFormat::oklab: return QStringLiteral("oklab");
    case ColorFormat::oklch: return QStringLiteral("oklch");
    }
    return QStringLiteral("hex");
}

// Exact, case-sensitive match of a raw text; anything else gives nothing.
inline std::optional<ColorFormat> colorFormatFromRaw(QStringView raw)
{
    for (ColorFormat format : allColorFormats) {
        if (raw == rawValue(format))
            return format;
    }
    return std::nullopt;
}
