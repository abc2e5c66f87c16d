// The tray item shows its glyph in the ink the panel calls for, and is drawn
// anew when the panel's look changes while the program runs.
#include "PeluAppFixture.h"
#include "Platform/Tray/InMemoryTrayPanel.h"
#include "Views/Shell/TrayGlyphInk.h"
#include "Storage/Clips/ModelContainer.h"
#include "Views/Shell/TrayService.h"

#include <QHash>
#include <QImage>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

// The opaque colours of the glyph as the item shows it, most used first.
QList<QColor> glyphColours(const QSystemTrayIcon& item) {
    const QImage image = item.icon().pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 255) {
                ++counts[image.pixel(x, y)];
            }
        }
    }
    QList<QRgb> colours = counts.keys();
    std::sort(colours.begin(), colours.end(), [&](QRgb a, QRgb b) { return counts[a] > counts[b]; });
    QList<QColor> result;
    for (QRgb colour : colours) {
        if (counts[colour] >= 4) {
            result.append(QColor(colour).name());
        }
    }
    return result;
}

std::string colourNames(const QList<QColor>& colours) {
    std::string text;
    for (const QColor& colour : colours) {
        text += colour.name().toStdString() + " ";
    }
    return text;
}

struct TrayGlyph : PeluAppFixture {
    InMemoryTrayPanel* panel = nullptr;

    void launch(const TrayPanelLook& look) {
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        auto fake = std::make_unique<InMemoryTrayPanel>();
        panel = fake.get();
        panel->setLook(look);
        tray().setTrayPanel(std::move(fake));
        app->appLifecycle()->applicationDidFinishLaunching();
    }
    TrayService& tray() { return *Services::shared()->trayService; }
};

TEST_F(TrayGlyph, FollowsThePanelsLook) {
    launch({QColor("#eeeeec"), {}});
    ASSERT_NE(tray().trayItem(), nullptr);
    EXPECT_EQ(colourNames(glyphColours(*tray().trayItem())), "#eeeeec ");

    // The host asks for another ink.
    panel->setLook({QColor("#ffd700"), {}});
    EXPECT_EQ(colourNames(glyphColours(*tray().trayItem())), "#ffd700 ");

    // It gives none any more; the panel shows dark around the item.
    panel->setLook({std::nullopt, {{QColor("#202020"), 600}}});
    EXPECT_EQ(colourNames(glyphColours(*tray().trayItem())), "#ffffff ");

    // Nothing is known: the desktop's text colour, with an outline of the
    // other lightness about it.
    panel->setLook({});
    const QList<QColor> colours = glyphColours(*tray().trayItem());
    ASSERT_GE(colours.size(), 2) << colourNames(colours);
    EXPECT_GE(TrayGlyphInk::contrast(colours[0], colours[1]), 15.0) << colourNames(colours);
}

}  // namespace
