#pragma once

#include <QColor>
#include <QString>

#include <optional>

// A colour as four sRGB components, each nominally between 0 and 1.
struct SRGBColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // The stored colour text written by text capture: "rgba(R, G, B, A)" with each
    // channel cut toward zero from component x 255 and the alpha as its shortest
    // round-trip decimal text ("1.0", "0.5", "1e-05").
    QString toRGBAString() const;

    QColor toQColor() const;

    // The sRGB form of a platform colour; nothing when it has none (an invalid colour).
    static std::optional<SRGBColor> fromQColor(const QColor &color);

    friend bool operator==(const SRGBColor &, const SRGBColor &) = default;
};

// The stored text of a parse result: empty when there is no colour.
QString toRGBAString(const std::optional<SRGBColor> &color);
