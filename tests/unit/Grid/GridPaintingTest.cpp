// What the panel paints around the cards: their drop shadows, and bar
// capsules that hide the cards scrolled beneath them.
#include "Services/Store/ClipRecordStorageService.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "support/TestEnvironment.h"
#include "Views/Grid/ClipGridView.h"
#include "Views/Components/BarCapsule.h"
#include "Views/MainWindow/HorizontalToolbar.h"
#include "Views/MainWindow/MainWindowMenuButton.h"
#include "Views/Spaces/NewSpaceButton.h"
#include "Views/MainWindow/SearchBox.h"
#include "Views/Spaces/SpaceTabBar.h"
#include "Views/MainWindow/VerticalBottomBar.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Draws widgets over a known backdrop colour and reads single pixels back to judge what was
// painted there. Both tests go through this helper, which leaves the widget's own window
// background out, so the backdrop stays visible wherever nothing opaque is drawn. The shadow test
// compares two points of one picture, under a card and clear of it. The capsule test compares the
// same point over two backdrops.
QImage renderOn(QWidget& widget, const QColor& beneath) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(beneath);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(GridPainting, CardsCastAShadowBelowThemInEitherScheme) {
    auto container = ModelContainer::inMemory();
    auto clips = ClipRecordStorageService::create(container);
    auto queries = std::make_shared<ClipRecordQueries>(container);
    AppState state;
    // Waiting for the add to finish makes sure the history read below already holds the clip; the
    // grid is expected to show exactly one card.
    clips->addText({QStringLiteral("Editor"), QStringLiteral("org.example.editor")}, QStringLiteral("hello"), false)
        .waitForFinished();
    const QList<ClipRecord> records = queries->history();

    const struct {
        ColorScheme scheme;
        int least;  // how much darker, at least, the gap below the card is
    } cases[] = {{ColorScheme::light, 2}, {ColorScheme::dark, 10}};
    for (const auto& c : cases) {
        ClipGridView grid;
        grid.setContext(&state, queries);
        grid.resize(1320, 600);
        grid.show();
        grid.configure(records, true, std::nullopt, false, QStringLiteral("BACK TO TOP"), QStringLiteral("en"),
                       std::nullopt, std::nullopt, std::nullopt, c.scheme);
        ASSERT_EQ(grid.visibleItems().size(), 1);
        const QRect card = grid.itemFrame(0);
        const QImage image = renderOn(grid, Qt::white);
        // Just below the card's middle, and the same height where no card stands.
        const int y = card.y() + card.height() + 4;
        const int below = qGray(image.pixel(card.center().x(), y));
        // Two card widths right of the centre is one and a half widths past the card's edge, so
        // this point has the same height but no card above it.
        const int open = qGray(image.pixel(card.center().x() + 2 * card.width(), y));
        // Pure white here means the grid painted nothing of its own at this height, so any
        // darkening below the card comes from the card.
        EXPECT_EQ(open, 255);
        // With 255 in the open, light must reach 253 or less and dark 245 or less.
        EXPECT_LE(below, open - c.least) << (c.scheme == ColorScheme::dark ? "dark" : "light");
        // The shadow fades out: a little further away it is lighter.
        EXPECT_GT(qGray(image.pixel(card.center().x(), y + 10)), below);
    }
}

TEST(GridPainting, BarCapsulesHideWhatIsBeneathThem) {
    AppState state;
    auto queries = std::make_shared<ClipRecordQueries>(ModelContainer::inMemory());
    SpaceTabBar tabs(&state, queries);
    // The minimum size keeps the sampled point (3, 18) within the widget, however small its size
    // hint is.
    tabs.resize(tabs.sizeHint().expandedTo(QSize(160, 36)));
    tabs.show();
    ASSERT_TRUE(pelutest::waitUntil([&] { return tabs.newSpaceButton() && tabs.newSpaceButton()->width() > 0; }));
    SearchBox search(&state);
    search.resize(SearchBox::collapsedWidth, SearchBox::boxHeight);
    MainWindowMenuButton menu(&state);
    VerticalBottomBar vertical(&state, queries);
    vertical.resize(272, 200);
    vertical.show();
    QPushButton* switcher = vertical.switcherButton();
    // The table below reads the switcher's width once to place its sample point, so the layout
    // must have settled first.
    ASSERT_TRUE(pelutest::waitUntil([&] { return switcher->width() > 60; }));

    const struct {
        const char* name;
        QWidget* widget;
        QPoint inside;  // a point of the capsule away from its text, icon and border
    } cases[] = {
        {"space tabs", &tabs, QPoint(3, 18)},
        {"new space button", tabs.newSpaceButton(), QPoint(5, 18)},
        {"search box", &search, QPoint(5, 18)},
        {"menu button", &menu, QPoint(6, 18)},
        {"vertical switcher", switcher, QPoint(switcher->width() - 10, switcher->height() / 2)},
    };
    for (const auto& c : cases) {
        // A translucent capsule would let the backdrop through: half-covering white gives about
        // 128 over black but 255 over white. Equal colours therefore show that the point is
        // opaque.
        const QRgb overBlack = renderOn(*c.widget, Qt::black).pixel(c.inside);
        const QRgb overWhite = renderOn(*c.widget, Qt::white).pixel(c.inside);
        EXPECT_EQ(qAlpha(overBlack), 255) << c.name;
        EXPECT_EQ(overBlack, overWhite) << c.name;
    }
    // The colour is the capsule's lightening of the backdrop, made opaque.
    const QColor expected = BarCapsule::background(false, BarCapsule::overlay(false));
    // The same point as in the menu button's row above, clear of its icon and border.
    const QColor drawn = QColor::fromRgb(renderOn(menu, Qt::black).pixel(6, 18));
    EXPECT_NEAR(drawn.red(), expected.red(), 2);
    EXPECT_NEAR(drawn.green(), expected.green(), 2);
    EXPECT_NEAR(drawn.blue(), expected.blue(), 2);
}

}  // namespace
