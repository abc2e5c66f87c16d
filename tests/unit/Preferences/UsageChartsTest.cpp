// The statistics charts' geometry and the statistics wording.
#include "Utils/Localization/L10n.h"
#include "Views/Statistics/MetricCard.h"
#include "Views/Statistics/UsageStatisticsChartGeometry.h"
#include "Views/Statistics/UsageStatisticsColors.h"
#include "Views/Statistics/UsageStatisticsText.h"
#include "Views/Statistics/UsageWindow.h"

#include <gtest/gtest.h>

namespace {

namespace G = UsageStatisticsChartGeometry;

// Checks the chart geometry and the statistics wording against literal numbers and texts. The pie
// cases take their input from rows(), which pairs the counts with six types in a fixed order, so
// an index in a test also names a type and at most six counts may be given. The wording tests
// depend on the process-wide language, which LanguageScope sets for a block, while number and date
// formats come from a QLocale passed separately.
QList<UsageContentTypeStat> rows(std::initializer_list<qint64> counts) {
    const ClipRecordType order[] = {ClipRecordType::text,  ClipRecordType::image, ClipRecordType::video,
                                    ClipRecordType::files, ClipRecordType::color, ClipRecordType::link};
    QList<UsageContentTypeStat> result;
    int i = 0;
    for (qint64 count : counts) {
        result.append(UsageContentTypeStat{order[i++], count});
    }
    return result;
}

// The accent blue normally sits in slot 0. With 7 in row 3 the two slots trade colours: slot 3
// gets (47, 88, 255) and slot 0 gets (6, 214, 160), the others staying put.
TEST(UsageCharts, PaletteSwapsTheLargestRowIntoTheAccentBlue) {
    EXPECT_TRUE(G::piePalette({}).isEmpty());
    const QList<QColor> swapped = G::piePalette(rows({0, 0, 0, 7, 0, 0}));
    const QList<QColor> expected{QColor(6, 214, 160),  QColor(255, 107, 107), QColor(255, 209, 102),
                                 QColor(47, 88, 255),  QColor(0, 184, 217),   QColor(142, 142, 147)};
    EXPECT_EQ(swapped, expected);
    // A tie keeps the first row; all zero leaves the palette as it is.
    EXPECT_EQ(G::piePalette(rows({5, 5, 0, 0, 0, 0})), UsageStatisticsColors::piePalette());
    EXPECT_EQ(G::piePalette(rows({0, 0, 0, 0, 0, 0})), UsageStatisticsColors::piePalette());
}

// Angles are in degrees with -90 at the top. A slice starts at -90 plus 360 times the share of the
// rows before it: for counts 1 and 3, row 1 starts at -90 + 360 * 1/4 = 0 and ends at 0 + 360 *
// 3/4 = 270. Rows without a count get equal start and end, and a total of zero must not be divided
// by.
TEST(UsageCharts, RingAnglesStartAtTwelveAndRunClockwise) {
    struct Case {
        QList<UsageContentTypeStat> items;
        int index;
        double start, end;
    };
    const Case cases[] = {
        {rows({0, 0, 0, 7, 0, 0}), 3, -90, 270},  // the only row fills the ring
        {rows({0, 0, 0, 7, 0, 0}), 4, 270, 270},
        {rows({5, 5, 0, 0, 0, 0}), 0, -90, 90},   // text on the right-hand half
        {rows({5, 5, 0, 0, 0, 0}), 1, 90, 270},
        {rows({0, 0, 0, 0, 0, 0}), 2, -90, -90},  // nothing visible
        {rows({1, 3, 0, 0, 0, 0}), 1, 0, 270},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(G::pieStartAngle(c.items, c.index), c.start) << c.index;
        EXPECT_DOUBLE_EQ(G::pieEndAngle(c.items, c.index), c.end) << c.index;
    }
    // The right-hand half slice lies right of the centre on screen.
    const QPainterPath right = G::pieSlicePath(QRectF(0, 0, 180, 180), -90, 90);
    // The centre is at x = 90, so the half slice begins there; 89 leaves a little room for
    // rounding in the curve.
    EXPECT_GT(right.boundingRect().left(), 89.0);
    EXPECT_TRUE(right.contains(QPointF(150, 90)));
    EXPECT_FALSE(right.contains(QPointF(30, 90)));
}

// Height is the share of the largest count times the full height, raised to a minimum: 104 and 12
// for applications, 124 and 8 for hours. So 3 of 6 gives 62, and 1 of 1000 gives 0.124, raised to
// 8. A largest count of 0 yields the minimum instead of a division by zero.
TEST(UsageCharts, BarHeightsScaleToTheLargestWithTheirMinimums) {
    EXPECT_DOUBLE_EQ(G::appBarHeight(1, 1), 104);
    EXPECT_DOUBLE_EQ(G::appBarHeight(100, 100), 104);
    EXPECT_DOUBLE_EQ(G::appBarHeight(1, 100), 12);  // 1.04 raised to the minimum
    EXPECT_DOUBLE_EQ(G::appBarHeight(50, 100), 52);
    EXPECT_DOUBLE_EQ(G::appBarHeight(0, 0), 12);
    EXPECT_DOUBLE_EQ(G::hourBarHeight(0, 0), 8);
    EXPECT_DOUBLE_EQ(G::hourBarHeight(3, 6), 62);
    EXPECT_DOUBLE_EQ(G::hourBarHeight(1, 1000), 8);
}

TEST(UsageCharts, PlaceholderLetterIsTheTrimmedInitial) {
    EXPECT_EQ(G::placeholderLetter(QStringLiteral("  zed  ")), QStringLiteral("Z"));
    // Blank and null names have no initial left after trimming, so both fall back to the question
    // mark.
    EXPECT_EQ(G::placeholderLetter(QStringLiteral("   ")), QStringLiteral("?"));
    EXPECT_EQ(G::placeholderLetter(QString()), QStringLiteral("?"));
    EXPECT_EQ(G::placeholderLetter(QStringLiteral("équipe")), QStringLiteral("É"));
}

TEST(UsageCharts, AtTheMinimumWidthTheTopTenFitsWithSmallerIcons) {
    // 800-wide window: 760 inside the padding, two ranking cards with 16 between, 16 padding in each card.
    const double card = (760.0 - 16) / 2 - 32;
    // The card leaves 340, and ten columns with nine gaps of 10 get (340 - 90) / 10 = 25 each.
    // That is below the usual icon side of 28, so the icon shrinks with its column.
    const double column = G::columnWidth(card, 10, 10);
    EXPECT_LT(column, 28);
    EXPECT_DOUBLE_EQ(G::appIconSide(column), column);
    // The tolerance absorbs floating-point rounding, as the columns fill the card exactly.
    EXPECT_LE(10 * column + 9 * 10, card + 1e-9);
    EXPECT_DOUBLE_EQ(G::appIconSide(80), 28);
    // The top section's split at that width.
    EXPECT_DOUBLE_EQ(G::metricGridWidth(760, 16), 496);
    EXPECT_DOUBLE_EQ(G::distributionCardWidth(760, 16), 248);
    EXPECT_DOUBLE_EQ(G::metricGridWidth(10, 16), 0);
    // A metric value wider than its card shrinks to fit, down to a floor.
    EXPECT_EQ(MetricCard::valuePixelSize(200, 208), 36);
    // The size scales by available over needed width: 36 * 200 / 240 = 30. For 2400 that would be
    // 3, so the floor of 14 applies.
    EXPECT_EQ(MetricCard::valuePixelSize(240, 200), 30);
    EXPECT_EQ(MetricCard::valuePixelSize(2400, 200), 14);
}

// Rich text is folded into text, 3 + 2 = 5, and absent types are filled in with 0. The fixed row
// order matters because the pie colours go by row index.
TEST(UsageCharts, DistributionIsCompletedToSixRowsWithRichTextAsText) {
    const QList<UsageContentTypeStat> summary{
        {ClipRecordType::richText, 3}, {ClipRecordType::text, 2}, {ClipRecordType::image, 1}};
    const QList<UsageContentTypeStat> expected{{ClipRecordType::text, 5},  {ClipRecordType::image, 1},
                                               {ClipRecordType::video, 0}, {ClipRecordType::files, 0},
                                               {ClipRecordType::color, 0}, {ClipRecordType::link, 0}};
    EXPECT_EQ(UsageWindow::completeCopyTypeDistribution(summary), expected);
}

// The destructor sets "system", not the language found before, so nested scopes would not restore
// the outer one.
struct LanguageScope {
    explicit LanguageScope(const char* code) { L10n::shared().setLanguage(QString::fromLatin1(code)); }
    ~LanguageScope() { L10n::shared().setLanguage(QStringLiteral("system")); }
};

TEST(UsageTexts, CountsAndDaysInEnglishAndGerman) {
    struct Case {
        const char* language;
        const char* locale;
        qint64 count;
        const char* times;
        const char* days;
    };
    const Case cases[] = {
        {"en", "en_US", 0, "0 times", "0 days"},
        {"en", "en_US", 1, "1 time", "1 day"},
        {"en", "en_US", 1234567, "1,234,567 times", "1,234,567 days"},
        {"de", "de_DE", 1, "1-mal", "1 Tag"},
        {"de", "de_DE", 2, "2-mal", "2 Tage"},
        {"de", "de_DE", 12345, "12.345-mal", "12.345 Tage"},
    };
    for (const Case& c : cases) {
        // Lives for one round of the loop, so every case sets its own language.
        LanguageScope language(c.language);
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(usageStatisticsCountText(c.count, locale), QString::fromUtf8(c.times));
        EXPECT_EQ(usageStatisticsDayText(c.count, locale), QString::fromUtf8(c.days));
    }
}

TEST(UsageTexts, StartTextUsesTheLongDateWithoutWeekday) {
    LanguageScope language("en");
    const QDateTime noon(QDate(2026, 3, 14), QTime(12, 0), Qt::LocalTime);
    EXPECT_EQ(usageStatisticsStartText(noon, QLocale(QStringLiteral("en_US"))),
              QStringLiteral("Stats available since March 14, 2026"));
    EXPECT_EQ(usageStatisticsStartText(std::nullopt), QStringLiteral("No statistics recorded yet"));
    // The language is still English here, yet the date comes out in German: its format follows the
    // locale argument.
    EXPECT_EQ(usageStatisticsLongDate(QDate(2026, 3, 14), QLocale(QStringLiteral("de_DE"))),
              QString::fromUtf8("14. März 2026"));
}

}  // namespace
