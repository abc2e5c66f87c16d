// The cat's sprite catalogue: the tables, the cut of a sheet into frames, the
// failures of a missing or broken sheet, and the four sheets we ship.
#include "Storage/Settings/CatCompanionVariant.h"
#include "Views/Cat/CatSpriteCatalog.h"
#include "Views/Cat/CatSpriteSheet.h"
#include "unit/Shell/ShellTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Passed to every loadAll call in the tests below, which reports missing and broken sheets through
// it.
Q_LOGGING_CATEGORY(lcCatalogTest, "pelu.cat-catalog-test")

// A sheet whose frame (column, row) is filled with a colour that encodes its place.
QImage markedSheet(int columns, int rows) {
    // Only one pixel per 32 by 32 cell is set, at (5, 7); the rest stays transparent. Its red is
    // the column and its green the row, so a test can tell from a cut frame which cell it came
    // from. Column 3 of row 13 sits at (101, 423) with colour (3, 13, 200). A colour channel ends
    // at 255, which bounds columns and rows alike.
    QImage image(columns * 32, rows * 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            image.setPixelColor(column * 32 + 5, row * 32 + 7, QColor(column, row, 200));
        }
    }
    return image;
}

// Gives a test its own folder as the root from which sheets are read. The root is static state of
// CatSpriteSheet, so TearDown points it back to the Qt resources for whatever runs next in the
// process. Sheets have to be written before the first loadAll, because its result is kept for
// later calls.
struct CatSpriteCatalogTest : ::testing::Test {
    QTemporaryDir folder;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkpath(QStringLiteral("Sprites"));
        CatSpriteSheet::setResourceRootForTesting(folder.path());
    }
    void TearDown() override { CatSpriteSheet::setResourceRootForTesting(QStringLiteral(":")); }

    // With inSpritesFolder false the PNG lands directly in the root, beside the Sprites folder. A
    // failed save marks the test as failed but leaves only this helper; the calling test runs on.
    void write(const QString& resourceName, const QImage& image, bool inSpritesFolder = true) {
        const QString path = folder.path() + (inSpritesFolder ? QStringLiteral("/Sprites/") : QStringLiteral("/")) +
                             resourceName + QStringLiteral(".png");
        ASSERT_TRUE(image.save(path));
    }

    static const CatSpriteSheet* find(const QList<CatSpriteSheet>& sheets, const QString& id) {
        for (const CatSpriteSheet& sheet : sheets) {
            if (sheet.id == id) {
                return &sheet;
            }
        }
        return nullptr;
    }
};

TEST(CatSpriteCatalogTables, SheetsActionsAndTheVariantRule) {
    const auto& sheets = CatSpriteCatalog::sheets();
    ASSERT_EQ(sheets.size(), 4);
    EXPECT_EQ(sheets[0].id, QStringLiteral("original"));
    EXPECT_EQ(sheets[0].resourceName, QStringLiteral("CatActionsSprite"));
    EXPECT_EQ(sheets[0].actionCount, 22);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(sheets[i].actionCount, 18);
    }

    const auto& actions = CatSpriteCatalog::actions();
    ASSERT_EQ(actions.size(), 22);
    int colourFrames = 0;
    int allFrames = 0;
    for (int row = 0; row < actions.size(); ++row) {
        // A row number is also the index in the table; the tests below use it as the key into
        // framesByActionID.
        EXPECT_EQ(actions[row].row, row);
        allFrames += actions[row].frameCount;
        // Rows 0 to 17 exist on the colour sheets too, so their frames enter the total below four
        // times and those of rows 18 to 21 once.
        colourFrames += row < 18 ? actions[row].frameCount : 0;
    }
    // One cream sheet of 22 actions and three colour sheets of 18.
    EXPECT_EQ(allFrames + 3 * colourFrames, 664);
    EXPECT_EQ(actions[13].title, QStringLiteral("eating"));
    EXPECT_EQ(actions[13].frameCount, 15);

    const struct {
        CatCompanionVariant variant;
        const char* sheet;
        const char* resource;
    } cases[] = {
        {CatCompanionVariant::cream, "original", "CatActionsSprite"},
        {CatCompanionVariant::orange, "orange", "CatOrangeSprite"},
        {CatCompanionVariant::grey, "grey", "CatGreySprite"},
        {CatCompanionVariant::white, "white", "CatWhiteSprite"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.variant.spriteSheetID(), QLatin1String(c.sheet));
        EXPECT_EQ(CatSpriteCatalog::resourceName(c.variant.spriteSheetID()), QLatin1String(c.resource));
    }
}

// Four sheets of different shapes show that the image's size limits what is loaded: an action
// needs its row on the sheet, and its frames stop at the smaller of its count and the number of
// columns.
TEST_F(CatSpriteCatalogTest, CutsEachRowIntoItsActionsFramesAndCountsEmptyRows) {
    write(QStringLiteral("CatActionsSprite"), markedSheet(15, 18));  // rows 18..21 missing
    write(QStringLiteral("CatGreySprite"), markedSheet(15, 20));     // two rows beyond its 18 actions
    write(QStringLiteral("CatOrangeSprite"), markedSheet(4, 18));    // only four columns
    write(QStringLiteral("CatWhiteSprite"), markedSheet(1, 1), false);  // one frame, outside "Sprites"

    const QList<CatSpriteSheet> sheets = CatSpriteSheet::loadAll(lcCatalogTest());
    ASSERT_EQ(sheets.size(), 4);
    // The list runs original, grey, orange, white, while the colour buttons run cream, orange,
    // grey, white, so a sheet is to be matched by id and not by position.
    EXPECT_EQ(sheets[0].id, QStringLiteral("original"));
    EXPECT_EQ(sheets[1].id, QStringLiteral("grey"));
    EXPECT_EQ(sheets[2].id, QStringLiteral("orange"));
    EXPECT_EQ(sheets[3].id, QStringLiteral("white"));

    const CatSpriteSheet& original = sheets[0];
    // Of the 22 actions the last four have no row on this 18-row image. They are left out of
    // actions and get no entry in the frame map, and they do not count as empty rows.
    EXPECT_EQ(original.actions.size(), 18);
    EXPECT_EQ(original.emptyRowCount, 0);
    EXPECT_FALSE(original.framesByActionID.contains(18));
    EXPECT_FALSE(original.framesByActionID.contains(21));
    EXPECT_EQ(original.pixelWidth, 15 * 32);
    // Frame i of row r is the cell at (32 i, 32 r), in column order.
    const QList<QImage>& eating = original.framesByActionID.value(13);
    ASSERT_EQ(eating.size(), 15);
    for (int column = 0; column < eating.size(); ++column) {
        ASSERT_EQ(eating[column].size(), QSize(32, 32));
        EXPECT_EQ(eating[column].pixelColor(5, 7), QColor(column, 13, 200)) << column;
    }
    EXPECT_EQ(original.framesByActionID.value(2).size(), 4);  // cells beyond the count are ignored

    EXPECT_EQ(sheets[1].actions.size(), 18);
    // 20 rows less 18 actions leaves 2: the count is of rows on the image that no action claims.
    EXPECT_EQ(sheets[1].emptyRowCount, 2);

    // Eating wants 15 frames but the image is four cells wide, so it gets 4; row 2 wants four and
    // loses nothing.
    EXPECT_EQ(sheets[2].framesByActionID.value(13).size(), 4);
    EXPECT_EQ(sheets[2].framesByActionID.value(2).size(), 4);

    const CatSpriteSheet& white = sheets[3];
    ASSERT_EQ(white.actions.size(), 1);
    EXPECT_EQ(white.actions[0].row, 0);
    EXPECT_EQ(white.framesByActionID.value(0).size(), 1);
    EXPECT_EQ(white.emptyRowCount, 0);
}

TEST_F(CatSpriteCatalogTest, MissingAndBrokenSheetsAreLoggedOnceAndLeftOut) {
    write(QStringLiteral("CatOrangeSprite"), markedSheet(2, 2));
    QFile broken(folder.path() + QStringLiteral("/Sprites/CatGreySprite.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a png at all");
    broken.close();

    // Must be in place before the first loadAll, since the second one logs nothing.
    LogCapture log;
    const QList<CatSpriteSheet> sheets = CatSpriteSheet::loadAll(lcCatalogTest());
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].id, QStringLiteral("orange"));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("未找到猫咪雪碧图资源 CatActionsSprite.png")));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("未找到猫咪雪碧图资源 CatWhiteSprite.png")));
    // A file that exists but does not decode is reported with its path, a missing one with the
    // bare file name.
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("无法解码猫咪雪碧图资源: ") + broken.fileName()));
    // This wording is common to both kinds of message: two missing plus one undecodable makes 3.
    EXPECT_EQ(log.count(QStringLiteral("猫咪雪碧图资源")), 3);

    // Cached for the process: no second decode, no second message.
    const QList<CatSpriteSheet> again = CatSpriteSheet::loadAll(lcCatalogTest());
    EXPECT_EQ(again.size(), 1);
    EXPECT_EQ(log.count(QStringLiteral("猫咪雪碧图资源")), 3);
}

TEST_F(CatSpriteCatalogTest, WithNoSheetsTheListIsEmptyAndStaysSoWithoutNewMessages) {
    LogCapture log;
    // An empty result is kept like a full one: the second call gives the same empty list and logs
    // nothing.
    EXPECT_TRUE(CatSpriteSheet::loadAll(lcCatalogTest()).isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("未找到猫咪雪碧图资源 ")), 4);
    EXPECT_TRUE(CatSpriteSheet::loadAll(lcCatalogTest()).isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("未找到猫咪雪碧图资源 ")), 4);
}

// The sheets we ship: every action of the table, every frame drawn, and the
// colours the same drawing as the cream cat.
TEST(CatSpriteBuiltInSheets, HoldEveryActionWithEveryFrameDrawn) {
    // This test does without the fixture, so it sets the root itself instead of relying on an
    // earlier TearDown.
    CatSpriteSheet::setResourceRootForTesting(QStringLiteral(":"));
    LogCapture log;
    const QList<CatSpriteSheet> sheets = CatSpriteSheet::loadAll(lcCatalogTest());
    EXPECT_EQ(log.count(QStringLiteral("猫咪雪碧图资源")), 0);
    ASSERT_EQ(sheets.size(), 4);
    int frames = 0;
    for (const CatSpriteSheet& sheet : sheets) {
        const int expectedRows = sheet.id == QStringLiteral("original") ? 22 : 18;
        EXPECT_EQ(sheet.pixelHeight, expectedRows * 32) << qPrintable(sheet.id);
        EXPECT_EQ(sheet.actions.size(), expectedRows) << qPrintable(sheet.id);
        EXPECT_EQ(sheet.emptyRowCount, 0) << qPrintable(sheet.id);
        for (const CatSpriteAction& action : sheet.actions) {
            const QList<QImage>& list = sheet.framesByActionID.value(action.row);
            ASSERT_EQ(list.size(), action.frameCount) << qPrintable(sheet.id) << " row " << action.row;
            for (int i = 0; i < list.size(); ++i) {
                int opaque = 0;
                bool transparentCorner = qAlpha(list[i].pixel(0, 0)) == 0;
                for (int y = 0; y < 32; ++y) {
                    for (int x = 0; x < 32; ++x) {
                        opaque += qAlpha(list[i].pixel(x, y)) > 0 ? 1 : 0;
                    }
                }
                // More than 80 of the cell's 1024 pixels have to show something, so an empty or
                // nearly empty cell fails even though the cut delivers it as a frame.
                EXPECT_GT(opaque, 80) << qPrintable(sheet.id) << " row " << action.row << " frame " << i;
                EXPECT_TRUE(transparentCorner) << qPrintable(sheet.id) << " row " << action.row << " frame " << i;
                ++frames;
            }
        }
    }
    EXPECT_EQ(frames, 664);

    // Palette swap: the orange cat covers exactly the cream cat's pixels.
    const CatSpriteSheet* cream = nullptr;
    const CatSpriteSheet* orange = nullptr;
    for (const CatSpriteSheet& sheet : sheets) {
        cream = sheet.id == QStringLiteral("original") ? &sheet : cream;
        orange = sheet.id == QStringLiteral("orange") ? &sheet : orange;
    }
    ASSERT_TRUE(cream && orange);
    const QImage a = cream->framesByActionID.value(0).first();
    const QImage b = orange->framesByActionID.value(0).first();
    bool sameShape = true;
    bool differentColour = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Shape means visible or not: the two alpha values may differ as long as both are zero
            // or both above it. One mismatch turns the flag false for good. Only the first frame
            // of row 0 is compared.
            sameShape &= (qAlpha(a.pixel(x, y)) > 0) == (qAlpha(b.pixel(x, y)) > 0);
            differentColour |= a.pixel(x, y) != b.pixel(x, y);
        }
    }
    EXPECT_TRUE(sameShape);
    EXPECT_TRUE(differentColour);
}

}  // namespace
