/*
 * Feeds a card one immutable snapshot after another and checks what it then holds: its list of
 * content elements, footer state, border and two counters. The counters carry the main claim, that
 * a new snapshot of the same shape updates elements in place while a change of shape rebuilds
 * them. Most card tests reuse one card throughout, so their steps depend on order and the expected
 * counts accumulate. The drawing tests at the end need no card: they compare computed rectangles
 * and sample pixels of views painted into a transparent image.
 */
#include "Views/Cards/ClipCardView.h"
#include "Views/Cards/ClipCardSnapshot.h"
#include "Views/Cards/CardPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

using Card = ClipCardView;
using Content = CardContentSnapshot;

// The default bottom is built anew at each call, so its date is the current time. Passing
// std::nullopt explicitly means no bottom at all, which differs from leaving the argument out.
// Within a test, give each new snapshot its own key, as the tests below do, so that it cannot pass
// for the one before.
std::shared_ptr<const ClipCardSnapshot> snapshot(const QString& key, Content content,
                                                             std::optional<CardBottomSnapshot> bottom =
                                                                 CardBottomSnapshot{std::nullopt, "Text", QDateTime::currentDateTimeUtc(), std::nullopt},
                                                             ColorScheme scheme = ColorScheme::light) {
    auto result = std::make_shared<ClipCardSnapshot>();
    result->fingerprint.cacheKey = key;
    result->colorScheme = scheme;
    result->content = std::move(content);
    result->bottom = std::move(bottom);
    return result;
}

Content text(const QString& value, bool monospaced = false) {
    return Content{Content::Text{value, monospaced}};
}

RichTextCardPayload payload(const QString& value) {
    return RichTextCardPayload{RichTextAttributedString(value), QColor(Qt::yellow), ColorScheme::light, false};
}

// Copies out the elements whose variant alternative is exactly T, keeping their order. An index
// therefore counts among elements of that type, not among all elements of the card. The list is a
// copy and does not follow a later configure, so it has to be fetched again.
template <typename T>
QList<T> elementsOf(const Card& card) {
    QList<T> result;
    for (const auto& element : card.contentElements()) {
        if (const T* value = std::get_if<T>(&element)) result.append(*value);
    }
    return result;
}

// Starts from full transparency, so a pixel with alpha 0 afterwards was left unpainted.
QImage paint(int width, int height, const std::function<void(QPainter&)>& draw) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    return image;
}

}  // namespace

TEST(CardView, SameSnapshotChangesNothingButTheDate) {
    Card card;
    EXPECT_TRUE(card.testAttribute(Qt::WA_TransparentForMouseEvents));  // every point reaches the cell
    // Kept in a variable because the later calls must hand over the very same snapshot object;
    // only the selection flag varies.
    const auto first = snapshot("a", text("hello"));
    card.configure(first, false);
    EXPECT_EQ(card.contentRebuildCount(), 1);
    EXPECT_EQ(card.layerConfigurationCount(), 1);
    EXPECT_FALSE(card.footerView().relativeDate().isEmpty());
    card.configure(first, false);
    EXPECT_EQ(card.contentRebuildCount(), 1);
    EXPECT_EQ(card.layerConfigurationCount(), 1);

    // Selection toggled: the border changes, the content stays.
    card.configure(first, true);
    EXPECT_EQ(card.borderColor(), CardPalette::controlAccent());
    EXPECT_EQ(card.layerConfigurationCount(), 2);
    EXPECT_EQ(card.contentRebuildCount(), 1);
    card.configure(first, false);
    EXPECT_EQ(card.borderColor().alpha(), 0);

    // A resized card comes back to 248 x 224.
    card.setFixedSize(100, 100);
    // The position is set to show that configure restores the size alone: the cell's placement of
    // the card has to survive.
    card.move(7, 9);
    card.configure(first, false);
    EXPECT_EQ(card.size(), QSize(248, 224));
    EXPECT_EQ(card.pos(), QPoint(7, 9));
}

TEST(CardView, PlainTextIsUpdatedInPlaceAndRichTextRebuilds) {
    Card card;
    card.configure(snapshot("a", text("hello")), false);
    card.configure(snapshot("b", text("monospaced", true)), false);
    // Text, key and font all changed, yet the count is still the 1 of the first configure: the
    // existing label was updated.
    EXPECT_EQ(card.contentRebuildCount(), 1);
    auto labels = elementsOf<Card::Label>(card);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].text, QStringLiteral("monospaced"));
    EXPECT_TRUE(labels[0].font.fixedPitch());

    // Rich text without payload shares the text card's shape.
    card.configure(snapshot("c", Content{Content::RichText{std::nullopt, "fallback", false}}), false);
    EXPECT_EQ(card.contentRebuildCount(), 1);
    EXPECT_EQ(elementsOf<Card::Label>(card)[0].text, QStringLiteral("fallback"));

    // With payload: another shape.
    card.configure(snapshot("d", Content{Content::RichText{payload("formatted"), "fallback", false}}), false);
    // The label gives way to a rich text element, hence the second rebuild. The next payload keeps
    // that shape, so its document changes while the count stays at 2.
    EXPECT_EQ(card.contentRebuildCount(), 2);
    auto rich = elementsOf<Card::RichText>(card);
    ASSERT_EQ(rich.size(), 1);
    EXPECT_EQ(rich[0].document->toPlainText(), QStringLiteral("formatted"));
    EXPECT_EQ(rich[0].backgroundColor, QColor(Qt::yellow));
    card.configure(snapshot("e", Content{Content::RichText{payload("again"), "fallback", false}}), false);
    EXPECT_EQ(card.contentRebuildCount(), 2);
    EXPECT_EQ(elementsOf<Card::RichText>(card)[0].document->toPlainText(), QStringLiteral("again"));

    card.configure(snapshot("f", text("plain again")), false);
    // Going back to plain text is a change of shape too, so leaving rich text costs a rebuild just
    // as entering it did.
    EXPECT_EQ(card.contentRebuildCount(), 3);
}

TEST(CardView, FooterFollowsTheBottomSnapshot) {
    Card card;
    card.configure(snapshot("a", Content{Content::EmptyFiles{"No files"}}, std::nullopt), false);
    EXPECT_TRUE(card.footerView().isHidden());
    EXPECT_TRUE(card.footerView().relativeDate().isEmpty());
    const auto labels = elementsOf<Card::Label>(card);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].frame, QRectF(0, 0, 248, 22));

    // No installed application should answer to this identifier, which is what brings up the
    // fallback icon.
    CardBottomSnapshot bottom{QStringLiteral("no.such.application"), "Image", QDateTime::currentDateTimeUtc(),
                                    QStringLiteral("640x480")};
    card.configure(snapshot("b", text("x"), bottom), false);
    EXPECT_FALSE(card.footerView().isHidden());
    EXPECT_TRUE(card.footerView().showsFallbackIcon());
    EXPECT_FALSE(card.footerView().isExtraInfoHidden());
    EXPECT_EQ(card.footerView().extraInfo(), QStringLiteral("640x480"));
    // The earlier snapshot took a copy of this struct, so the reset affects just the next one. The
    // card must then both hide the extra info and drop the old 640x480 text.
    bottom.extraInfo.reset();
    card.configure(snapshot("c", text("x"), bottom), false);
    EXPECT_TRUE(card.footerView().isExtraInfoHidden());
    EXPECT_TRUE(card.footerView().extraInfo().isEmpty());
}

TEST(CardView, ContentShapes) {
    Card card;
    // Multiple files: six rows at most; the sixth reaches into the footer area.
    QList<MultipleFileSnapshot> files;
    for (int i = 0; i < 8; ++i) files.append({QStringLiteral("f%1").arg(i), "TXT · 1 KB", QImage()});
    card.configure(snapshot("files", Content{Content::MultipleFiles{files}}), false);
    const auto icons = elementsOf<CardImageDrawingView>(card);
    ASSERT_EQ(icons.size(), 6);
    // The row ends at 170 + 24 = 194, still within the card's height of 224.
    EXPECT_EQ(icons[5].frame(), QRectF(10, 170, 24, 24));

    // Image: natural size up to 228 x 164, fitted beyond.
    QImage exact(228, 164, QImage::Format_RGB32);
    card.configure(snapshot("img1", Content{Content::Image{exact, QSizeF(228, 164), "failed"}}), false);
    EXPECT_EQ(elementsOf<CardImageDrawingView>(card)[0].mode(), CardImageDrawingView::Mode::center);
    EXPECT_EQ(elementsOf<MosaicBackgroundView>(card).size(), 1);
    // One pixel too wide and far below the height limit: exceeding a single side is enough to
    // switch from centred to fitted.
    QImage wide(229, 10, QImage::Format_RGB32);
    card.configure(snapshot("img2", Content{Content::Image{wide, QSizeF(229, 10), "failed"}}), false);
    EXPECT_EQ(elementsOf<CardImageDrawingView>(card)[0].mode(), CardImageDrawingView::Mode::aspectFit);
    card.configure(snapshot("img3", Content{Content::Image{QImage(), std::nullopt, "failed"}}), false);
    EXPECT_EQ(elementsOf<RoundedFillView>(card).size(), 1);
    EXPECT_EQ(elementsOf<Card::Label>(card)[0].text, QStringLiteral("failed"));
    // Still being made: the same placeholder, without the failure.
    card.configure(snapshot("img4", Content{Content::Image{QImage(), std::nullopt, "failed", true}}), false);
    // The placeholder fill stays the same as for a failure; the last field, true here, is what
    // suppresses the label.
    EXPECT_EQ(elementsOf<RoundedFillView>(card).size(), 1);
    EXPECT_TRUE(elementsOf<Card::Label>(card).isEmpty());

    // Colour: corner radii from the bits; missing bits give 10; the pill is at most 228 wide.
    card.configure(snapshot("color", Content{Content::Color{QString(200, u'W'), Qt::red, {1, 0, 0, 1, 0}}}), false);
    const auto swatches = elementsOf<VariableRoundedColorView>(card);
    ASSERT_EQ(swatches.size(), 2);
    // The 1s stand first and fourth among the bits and show up at the top left and bottom right,
    // which fits an order of top left, top right, bottom left, bottom right.
    EXPECT_EQ(swatches[0].radii().topLeft, 124);
    EXPECT_EQ(swatches[0].radii().topRight, 10);
    EXPECT_EQ(swatches[0].radii().bottomRight, 124);
    EXPECT_EQ(swatches[1].radii().topLeft, 10);
    EXPECT_EQ(swatches[1].radii().bottomRight, 10);
    // The right edge is 114 + 124 = 238, leaving a margin of 10 in the 248 wide card.
    EXPECT_EQ(swatches[1].frame(), QRectF(114, 42, 124, 124));
    EXPECT_EQ(elementsOf<PillTextView>(card)[0].frame().width(), 228);

    // Link: without favicon the title starts at the margin; without preview the globe placeholder.
    card.configure(snapshot("link", Content{Content::Link{"Title", "sub", QImage(), QImage()}}), false);
    EXPECT_EQ(elementsOf<Card::Label>(card)[0].frame, QRectF(10, 7, 228, 18));
    EXPECT_EQ(elementsOf<Card::Symbol>(card).size(), 1);
    QImage favicon(16, 16, QImage::Format_RGB32);
    card.configure(snapshot("link2", Content{Content::Link{"Title", "sub", favicon, favicon}}), false);
    // The favicon pushes the title right by 18 and takes the same 18 from its width, 228 - 18 =
    // 210, so the right edge stays at 238.
    EXPECT_EQ(elementsOf<Card::Label>(card)[0].frame, QRectF(28, 7, 210, 18));
    EXPECT_EQ(elementsOf<RoundedImageContainerView>(card).size(), 2);

    // Video with and without a cover.
    card.configure(snapshot("video", Content{Content::Video{"/Movies/", "clip.mp4", favicon, QImage(), "--:--"}}), false);
    // The fourth field is the cover. It is null here, so no badge appears even though a duration
    // text is given.
    EXPECT_EQ(elementsOf<VideoDurationBadgeView>(card).size(), 0);
    EXPECT_EQ(elementsOf<Card::PathTitle>(card)[0].maxLines, 2);
    card.configure(snapshot("video2", Content{Content::Video{"/Movies/", "clip.mp4", favicon, favicon, "1:15"}}), false);
    EXPECT_EQ(elementsOf<VideoDurationBadgeView>(card)[0].duration(), QStringLiteral("1:15"));

    // Painting every shape works without a window.
    const QImage painted = paint(248, 224, [&](QPainter& p) { card.render(p); });
    EXPECT_FALSE(painted.isNull());
}

TEST(CardDrawingViews, Geometry) {
    const QRectF bounds(0, 0, 228, 164);
    // Fitting takes the smaller scale, 228 / 456 = 0.5, giving a height of 82 and (164 - 82) / 2 =
    // 41 above it. Filling takes the larger, 164 / 164 = 1, so the width overflows by 114 on
    // either side.
    EXPECT_EQ(CardImageDrawingView::targetRect({456, 164}, CardImageDrawingView::Mode::aspectFit, bounds),
              QRectF(0, 41, 228, 82));
    EXPECT_EQ(CardImageDrawingView::targetRect({456, 164}, CardImageDrawingView::Mode::aspectFill, bounds),
              QRectF(-114, 0, 456, 164));
    EXPECT_EQ(CardImageDrawingView::targetRect({20, 20}, CardImageDrawingView::Mode::center, QRectF(0, 0, 72, 72)),
              QRectF(26, 26, 20, 20));
    // A size with a zero side has nothing to draw and must give an empty rectangle.
    EXPECT_TRUE(CardImageDrawingView::targetRect({0, 20}, CardImageDrawingView::Mode::center, bounds).isEmpty());

    const MosaicBackgroundView mosaic(bounds, ColorScheme::light);
    // Cells are 4 units square: 228 / 4 = 57 columns and 164 / 4 = 41 rows. A width of 7 holds one
    // whole cell, the remaining 3 units being dropped.
    EXPECT_EQ(mosaic.columns(), 57);
    EXPECT_EQ(mosaic.rows(), 41);
    EXPECT_FALSE(MosaicBackgroundView::isFilled(0, 0));
    EXPECT_TRUE(MosaicBackgroundView::isFilled(1, 0));
    EXPECT_EQ(MosaicBackgroundView(QRectF(0, 0, 7, 7), ColorScheme::dark).columns(), 1);
    const QImage squares = paint(8, 8, [&](QPainter& p) { MosaicBackgroundView(QRectF(0, 0, 7, 7), ColorScheme::light).paint(p); });
    EXPECT_EQ(qAlpha(squares.pixel(1, 1)), 0);
    // Cell (1, 0) would be a filled one, so transparency here shows that it was skipped. Pixel (1,
    // 1) is clear for another reason: it lies in cell (0, 0), which is unfilled.
    EXPECT_EQ(qAlpha(squares.pixel(5, 1)), 0);  // the partial column is not drawn

    QFont font;
    font.setPixelSize(12);
    const PillTextView pill(QString(), font, Qt::black, Qt::white);
    const QFontMetricsF metrics(font);
    // With empty text the size is padding alone: 16 across, and 8 added to the line height after
    // that is rounded up.
    EXPECT_EQ(pill.fittingSize(), QSizeF(16, std::ceil(metrics.ascent() + metrics.descent() + metrics.leading()) + 8));
}

TEST(CardDrawingViews, SwatchCorners) {
    const VariableRoundedColorView swatch(Qt::red, {124, 10, 10, 124}, QRectF(0, 0, 124, 124));
    const QImage image = paint(124, 124, [&](QPainter& p) { swatch.paint(p); });
    // The threshold sits below 255 so that slight edge smoothing does not count as a gap.
    auto filled = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 200; };
    // Top-left and bottom-right: quarter circles of radius 62.
    EXPECT_FALSE(filled(10, 10));
    // Measured from the centre (62, 62), this pixel is about 59 away and so inside the circle,
    // while (10, 10) is about 73 away. An uncut radius of 124 would leave (20, 20) empty as well.
    EXPECT_TRUE(filled(20, 20));
    EXPECT_FALSE(filled(113, 113));
    EXPECT_TRUE(filled(100, 100));
    // Top-right and bottom-left: radius 10.
    EXPECT_FALSE(filled(123, 0));
    // About 7 from the corner's centre at (114, 10), so inside radius 10; with a radius of 62 this
    // pixel would be empty.
    EXPECT_TRUE(filled(119, 5));
    EXPECT_TRUE(filled(62, 1));
    EXPECT_FALSE(filled(0, 123));
    EXPECT_TRUE(filled(5, 119));
}
