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

// The notation's name as the interface shows it ("HEX", "OKLab", ...).
inline QString displayName(ColorFormat format)
{
    switch (format) {
    case ColorFormat::hex: return QStringLiteral("HEX");
    case ColorFormat::rgb: return QStringLiteral("RGB");
    case ColorFormat::hsl: return QStringLiteral("HSL");
    case ColorFormat::hwb: return QStringLiteral("HWB");
    case ColorFormat::cmyk: return QStringLiteral("CMYK");
    case ColorFormat::lab: return QStringLiteral("Lab");
    case ColorFormat::lch: return QStringLiteral("LCH");
    case ColorFormat::oklab: return QStringLiteral("OKLab");
    case ColorFormat::oklch: return QStringLiteral("OKLCH");
    }
    return QStringLiteral("HEX");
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
