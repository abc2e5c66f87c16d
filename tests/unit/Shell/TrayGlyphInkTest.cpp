// The tray glyph's ink: the host's, else one that reads on the panel's
// colour, else the desktop's text colour with an outline; the tray manager's
// colour property read only when it is well formed; the panel's colour read
// from a picture around the item.
#include "Platform/Tray/PanelColor.h"
#include "Platform/Tray/TrayColorsProperty.h"
#include "Views/Shell/TrayGlyphInk.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace {

std::string name(const QColor& color) {
    return color.isValid() ? color.name().toStdString() : "none";
}

TEST(TrayGlyphInk, ContrastFollowsTheWcagFormula) {
    const struct {
        const char* a;
        const char* b;
        double ratio;
    } cases[] = {
        {"#000000", "#ffffff", 21.0},
        {"#ffffff", "#000000", 21.0},  // either order
        {"#777777", "#777777", 1.0},
        {"#767676", "#ffffff", 4.542},  // the darkest grey that passes 4.5:1 on white
        {"#000000", "#353535", 1.712},  // a dark panel with black ink
        {"#eeeeec", "#353535", 10.559},
        {"#000000", "#202020", 1.289},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(TrayGlyphInk::contrast(QColor(c.a), QColor(c.b)), c.ratio, 0.005) << c.a << " on " << c.b;
    }
}

TEST(TrayGlyphInk, TheInkSuitsWhatIsKnownOfThePanel) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const struct {
        const char* what;
        TrayPanelLook panel;
        QColor desktopText;
        TrayGlyphInk ink;
    } cases[] = {
        // A host that draws the item itself says only its ink.
        {"host ink alone", {QColor("#eeeeec"), std::nullopt}, black, {QColor("#eeeeec"), {}}},
        {"host ink that reads on the panel", {QColor("#ffd700"), QColor("#202020")}, black, {QColor("#ffd700"), {}}},
        // One that does not read on what the panel shows gives way.
        {"host ink lost on the panel", {QColor("#101010"), QColor("#202020")}, black, {white, {}}},
        {"host ink lost on a light panel", {QColor("#f8f8f8"), QColor("#f0f0f0")}, white, {black, {}}},
        {"dark panel, dark desktop text", {std::nullopt, QColor("#202020")}, black, {white, {}}},
        {"dark panel, light desktop text", {std::nullopt, QColor("#353535")}, QColor("#eeeeec"),
         {QColor("#eeeeec"), {}}},
        {"light panel keeps the desktop text", {std::nullopt, QColor("#f0f0f0")}, QColor("#333333"),
         {QColor("#333333"), {}}},
        {"light panel, light desktop text", {std::nullopt, QColor("#f0f0f0")}, white, {black, {}}},
        {"mid grey panel", {std::nullopt, QColor("#777777")}, QColor("#808080"), {black, {}}},
        // Nothing known: the desktop's text colour, outlined in its opposite.
        {"nothing known, dark text", {}, black, {black, white}},
        {"nothing known, light text", {}, QColor("#eeeeec"), {QColor("#eeeeec"), black}},
        {"nothing known, no text colour", {}, QColor(), {black, white}},
        {"invalid colours count as unknown", {QColor(), QColor()}, black, {black, white}},
    };
    for (const auto& c : cases) {
        const TrayGlyphInk ink = TrayGlyphInk::forPanel(c.panel, c.desktopText);
        EXPECT_EQ(name(ink.ink), name(c.ink.ink)) << c.what;
        EXPECT_EQ(name(ink.outline), name(c.ink.outline)) << c.what;
        if (c.panel.background && c.panel.background->isValid()) {
            EXPECT_GE(TrayGlyphInk::contrast(ink.ink, *c.panel.background), TrayGlyphInk::minimumContrast) << c.what;
        }
    }
}

QByteArray cardinals(const QList<quint32>& values) {
    return QByteArray(reinterpret_cast<const char*>(values.constData()), values.size() * int(sizeof(quint32)));
}

TEST(TrayColorsProperty, OnlyTwelveCardinalsInRangeGiveTheNormalColour) {
    constexpr quint32 cardinal = 6;
    constexpr quint32 atom = 4;
    // As xfce4-panel sets it: #EEEEEC four times.
    const QList<quint32> xfce{61166, 61166, 60652, 61166, 61166, 60652, 61166, 61166, 60652, 61166, 61166, 60652};
    QList<quint32> tooHigh = xfce;
    tooHigh[7] = 65536;
    const struct {
        const char* what;
        quint32 type;
        int format;
        QByteArray value;
        const char* color;  // "none" when refused
    } cases[] = {
        {"as xfce4-panel sets it", cardinal, 32, cardinals(xfce), "#eeeeec"},
        {"other colours after the normal one", cardinal, 32,
         cardinals({0xffff, 0xd7d7, 0, 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0}), "#ffd700"},
        {"only the normal colour", cardinal, 32, cardinals({0xffff, 0xffff, 0xffff}), "none"},
        {"thirteen values", cardinal, 32, cardinals(xfce + QList<quint32>{0}), "none"},
        {"empty", cardinal, 32, QByteArray(), "none"},
        {"a value out of range", cardinal, 32, cardinals(tooHigh), "none"},
        {"16-bit values", cardinal, 16, cardinals(xfce), "none"},
        {"8-bit values", cardinal, 8, cardinals(xfce), "none"},
        {"not CARDINAL", atom, 32, cardinals(xfce), "none"},
    };
    for (const auto& c : cases) {
        const std::optional<QColor> color = TrayColorsProperty::normalColor(c.type, c.format, c.value);
        EXPECT_EQ(color ? color->name().toStdString() : "none", c.color) << c.what;
    }
}

// A stretch of panel 40 by 26 with the item (22 by 22) in its middle.
struct PanelPicture {
    QImage image{40, 26, QImage::Format_RGB32};
    QRect item{9, 2, 22, 22};

    explicit PanelPicture(const QColor& panel) { image.fill(panel); }
    void paintItem(const QColor& color) {
        QPainter painter(&image);
        painter.fillRect(item, color);
    }
};

TEST(PanelColor, IsTheColourMostOfThePanelShowsBesideTheItem) {
    // The item's own pixels never count, however much of the picture they take.
    PanelPicture dark(QColor("#1f1f1f"));
    dark.paintItem(Qt::white);
    EXPECT_EQ(name(PanelColor::around(dark.image, dark.item).value_or(QColor())), "#1f1f1f");

    // Another item close by does not decide.
    PanelPicture withNeighbour(QColor("#f0f0f0"));
    {
        QPainter painter(&withNeighbour.image);
        painter.fillRect(QRect(0, 2, 8, 22), QColor("#c00000"));
    }
    EXPECT_EQ(name(PanelColor::around(withNeighbour.image, withNeighbour.item).value_or(QColor())), "#f0f0f0");

    // A gradient a few steps deep reads as its middle.
    QImage gradient(40, 26, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y) {
        for (int x = 0; x < gradient.width(); ++x) {
            gradient.setPixelColor(x, y, QColor(0x30 + (x % 4), 0x30 + (x % 4), 0x30 + (x % 4)));
        }
    }
    const std::optional<QColor> middle = PanelColor::around(gradient, QRect(9, 2, 22, 22));
    ASSERT_TRUE(middle);
    EXPECT_NEAR(middle->red(), 0x31, 1);

    // An item that fills the picture leaves nothing of the panel.
    EXPECT_FALSE(PanelColor::around(dark.image, dark.image.rect()));
    EXPECT_FALSE(PanelColor::around(QImage(), QRect()));
}

}  // namespace
