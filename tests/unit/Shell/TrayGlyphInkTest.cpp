// The tray glyph's ink: the host's, else one that reads on the panel's
// colours, else the desktop's text colour with an outline; the tray
// manager's colour property read only when it is well formed; the panel's
// colours read from a picture around the item.
#include "Platform/Tray/PanelColor.h"
#include "Platform/Tray/TrayColorsProperty.h"
#include "Views/Shell/TrayGlyphInk.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QTransform>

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

// A bar of one colour, as the panel's look tells it.
QList<TrayPanelLook::Shade> flat(const char* colour) {
    return {{QColor(colour), 600}};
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
        {"host ink alone", {QColor("#eeeeec"), {}}, black, {QColor("#eeeeec"), {}}},
        {"host ink that reads on the panel", {QColor("#ffd700"), flat("#202020")}, black, {QColor("#ffd700"), {}}},
        // One that does not read on what the panel shows gives way.
        {"host ink lost on the panel", {QColor("#101010"), flat("#202020")}, black, {white, {}}},
        {"host ink lost on a light panel", {QColor("#f8f8f8"), flat("#f0f0f0")}, white, {black, {}}},
        {"dark panel, dark desktop text", {std::nullopt, flat("#202020")}, black, {white, {}}},
        {"dark panel, light desktop text", {std::nullopt, flat("#353535")}, QColor("#eeeeec"),
         {QColor("#eeeeec"), {}}},
        {"light panel keeps the desktop text", {std::nullopt, flat("#f0f0f0")}, QColor("#333333"),
         {QColor("#333333"), {}}},
        {"light panel, light desktop text", {std::nullopt, flat("#f0f0f0")}, white, {black, {}}},
        {"mid grey panel", {std::nullopt, flat("#777777")}, QColor("#808080"), {black, {}}},
        // Nothing known: the desktop's text colour, outlined in its opposite.
        {"nothing known, dark text", {}, black, {black, white}},
        {"nothing known, light text", {}, QColor("#eeeeec"), {QColor("#eeeeec"), black}},
        {"nothing known, no text colour", {}, QColor(), {black, white}},
        {"invalid colours count as unknown", {QColor(), {{QColor(), 600}}}, black, {black, white}},
    };
    for (const auto& c : cases) {
        const TrayGlyphInk ink = TrayGlyphInk::forPanel(c.panel, c.desktopText);
        EXPECT_EQ(name(ink.ink), name(c.ink.ink)) << c.what;
        EXPECT_EQ(name(ink.outline), name(c.ink.outline)) << c.what;
        for (const TrayPanelLook::Shade& shade : c.panel.background) {
            if (shade.colour.isValid()) {
                EXPECT_GE(TrayGlyphInk::contrast(ink.ink, shade.colour), TrayGlyphInk::minimumContrast) << c.what;
            }
        }
    }
}

// A stretch of bar as the tray panel reads it: the item (24 by 24) with as
// much of the bar on either side, one colour a row, what else shows beside
// the item and the windows that lie over it.
struct BarPicture {
    QImage image{72, 26, QImage::Format_RGB32};
    QRect item{24, 1, 24, 24};
    QList<QColor> rows;
    QRegion hidden;

    explicit BarPicture(const QList<const char*>& colours) {
        for (int y = 0; y < image.height(); ++y) {
            rows.append(QColor(colours[y * colours.size() / image.height()]));
            for (int x = 0; x < image.width(); ++x) {
                image.setPixelColor(x, y, rows.last());
            }
        }
    }
    BarPicture& with(const QRect& area, const char* colour) {
        QPainter painter(&image);
        painter.fillRect(area, QColor(colour));
        return *this;
    }
    BarPicture& under(const QRect& window) {
        hidden += window;
        return *this;
    }
    QList<TrayPanelLook::Shade> shades() const {
        return PanelColor::within(image, QRegion(image.rect()) - item - hidden, Qt::Horizontal);
    }
    // The share of the rows behind the item against which `ink` reaches the
    // least contrast.
    double readingShare(const QColor& ink) const {
        int reading = 0;
        for (int y = item.top(); y <= item.bottom(); ++y) {
            reading += TrayGlyphInk::contrast(ink, rows[y]) >= TrayGlyphInk::minimumContrast;
        }
        return double(reading) / item.height();
    }
};

// lxpanel's default bar, from top to bottom: a dark line, a light one, grey
// down to near black in the middle and back, a grey line.
const QList<const char*> kLxpanelRows{
    "#000000", "#a3a3a3", "#6c6c6c", "#626262", "#595959", "#525252", "#484848", "#3f3f3f", "#383838",
    "#323232", "#2c2c2c", "#262626", "#040404", "#090909", "#0f0f0f", "#161616", "#1d1d1d", "#252525",
    "#2c2c2c", "#353535", "#3e3e3e", "#474747", "#505050", "#5a5a5a", "#636363", "#8b8b8b"};

// A light bar, from white at its edges to mid grey in its middle.
const QList<const char*> kLightRows{
    "#f8f8f8", "#f0f0f0", "#e8e8e8", "#e0e0e0", "#d8d8d8", "#d0d0d0", "#c8c8c8", "#c0c0c0", "#b8b8b8",
    "#b0b0b0", "#888888", "#8a8a8a", "#8c8c8c", "#8c8c8c", "#8a8a8a", "#888888", "#b0b0b0", "#b8b8b8",
    "#c0c0c0", "#c8c8c8", "#d0d0d0", "#d8d8d8", "#e0e0e0", "#e8e8e8", "#f0f0f0", "#f8f8f8"};

// That bar as a hand start shows it: our panel over all but its lowest rows
// left of the item and over the item's left half, a clock's white digits
// with their grey edges right of it.
BarPicture lxpanelAtHandStart() {
    BarPicture bar(kLxpanelRows);
    bar.under({0, 0, 37, 22});
    for (int x : {54, 60, 66}) {
        bar.with({x, 5, 2, 16}, "#ffffff").with({x - 1, 5, 1, 16}, "#6a6a6a").with({x + 2, 5, 1, 16}, "#6a6a6a");
    }
    return bar;
}

TEST(TrayGlyphInk, ReadsOnMostOfTheRowsBehindTheItem) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const struct {
        const char* what;
        BarPicture bar;
        std::optional<QColor> hostInk;
        QColor desktopText;
        const char* ink;
    } cases[] = {
        {"flat dark bar", BarPicture({"#202020"}), std::nullopt, black, "#ffffff"},
        {"flat light bar", BarPicture({"#f0f0f0"}), std::nullopt, black, "#000000"},
        {"lxpanel's default bar", BarPicture(kLxpanelRows), std::nullopt, black, "#ffffff"},
        {"lxpanel's default bar at a hand start", lxpanelAtHandStart(), std::nullopt, black, "#ffffff"},
        // Its darkest rows close together, the light ones spread.
        {"a light gradient", BarPicture(kLightRows), std::nullopt, white, "#000000"},
        {"dark bar, a light neighbour beside the item", BarPicture({"#202020"}).with({0, 3, 6, 20}, "#f0f0f0"),
         std::nullopt, black, "#ffffff"},
        {"host ink on a dark bar with a light neighbour", BarPicture({"#202020"}).with({0, 3, 6, 20}, "#f0f0f0"),
         QColor("#eeeeec"), black, "#eeeeec"},
        {"host ink that reads on the gradient", BarPicture(kLxpanelRows), QColor("#ffd700"), black, "#ffd700"},
        {"host ink that does not read on the gradient", BarPicture(kLxpanelRows), QColor("#3c3c3c"), black,
         "#ffffff"},
    };
    for (const auto& c : cases) {
        const TrayGlyphInk ink = TrayGlyphInk::forPanel({c.hostInk, c.bar.shades()}, c.desktopText);
        EXPECT_EQ(name(ink.ink), c.ink) << c.what;
        EXPECT_EQ(name(ink.outline), "none") << c.what;
        EXPECT_GE(c.bar.readingShare(ink.ink), 0.5) << c.what << ": " << name(ink.ink);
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

// The shades as "colour×pixels", most first.
std::string shadeNames(const QList<TrayPanelLook::Shade>& shades) {
    std::string text;
    for (const TrayPanelLook::Shade& shade : shades) {
        text += name(shade.colour) + "x" + std::to_string(shade.pixels) + " ";
    }
    return text;
}

TEST(PanelColor, GivesTheColoursOfTheBarLineByLine) {
    // The item's own pixels never count, however much of the picture they take.
    PanelPicture dark(QColor("#1f1f1f"));
    dark.paintItem(Qt::white);
    EXPECT_EQ(shadeNames(PanelColor::around(dark.image, dark.item, Qt::Horizontal)), "#1f1f1fx556 ");

    // Another item close by takes less of each row than the panel does.
    PanelPicture withNeighbour(QColor("#f0f0f0"));
    {
        QPainter painter(&withNeighbour.image);
        painter.fillRect(QRect(0, 2, 8, 22), QColor("#c00000"));
    }
    EXPECT_EQ(shadeNames(PanelColor::around(withNeighbour.image, withNeighbour.item, Qt::Horizontal)),
              "#f0f0f0x556 ");

    // A gradient a few steps deep is one shade, its middle.
    QImage shallow(40, 26, QImage::Format_RGB32);
    for (int y = 0; y < shallow.height(); ++y) {
        for (int x = 0; x < shallow.width(); ++x) {
            shallow.setPixelColor(x, y, QColor(0x30 + (x % 4), 0x30 + (x % 4), 0x30 + (x % 4)));
        }
    }
    const QList<TrayPanelLook::Shade> middle = PanelColor::around(shallow, QRect(9, 2, 22, 22), Qt::Horizontal);
    ASSERT_EQ(middle.size(), 1) << shadeNames(middle);
    EXPECT_NEAR(middle.first().colour.red(), 0x31, 1);

    // The lines of a deeper one stay apart: rows along a bar at the top or
    // bottom edge, columns along one at a side. Shades of the same weight
    // come in the order of their colours.
    QImage rows(40, 26, QImage::Format_RGB32);
    for (int y = 0; y < rows.height(); ++y) {
        for (int x = 0; x < rows.width(); ++x) {
            rows.setPixelColor(x, y, y < 13 ? QColor("#606060") : QColor("#080808"));
        }
    }
    EXPECT_EQ(shadeNames(PanelColor::around(rows, QRect(9, 2, 22, 22), Qt::Horizontal)),
              "#080808x278 #606060x278 ");
    const QImage columns = rows.transformed(QTransform(0, 1, 1, 0, 0, 0));
    EXPECT_EQ(shadeNames(PanelColor::around(columns, QRect(2, 9, 22, 22), Qt::Vertical)),
              "#080808x278 #606060x278 ");

    // An item that fills the picture leaves nothing of the panel.
    EXPECT_TRUE(PanelColor::around(dark.image, dark.image.rect(), Qt::Horizontal).isEmpty());
    EXPECT_TRUE(PanelColor::around(QImage(), QRect(), Qt::Horizontal).isEmpty());
}

}  // namespace
