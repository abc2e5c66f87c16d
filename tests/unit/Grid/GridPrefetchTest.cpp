// The grid decodes the images of the cards it will show next in the
// background, ahead of them: list rows carry no image bytes, so the grid reads
// what those cards need from the store first.
#include "Services/Store/ClipRecordStorageService.h"
#include "Models/ImageInput.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Utils/Images/ImageRenderCache.h"
#include "Views/Cards/CardImageCacheKey.h"
#include "Views/Grid/ClipGridView.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

QByteArray picture(int seed) {
    return pelutest::encodedImage({160, 120}, QColor::fromHsv((seed * 37) % 360, 200, 220));
}

// A panel five cards across and a row and a half high, over 40 clips: image
// clips and link clips with a preview picture, in turn.
struct GridPrefetch : ::testing::Test {
    std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    std::shared_ptr<ClipRecordStorageService> clips = ClipRecordStorageService::create(container);
    std::shared_ptr<ClipRecordQueries> queries = std::make_shared<ClipRecordQueries>(container);
    AppState state;
    ClipGridView grid;
    QList<ClipRecord> records;

    void SetUp() override {
        const ClipRecordSource source{QStringLiteral("Viewer"), QStringLiteral("org.example.viewer")};
        for (int i = 0; i < 40; ++i) {
            if (i % 2 == 0) {
                ASSERT_TRUE(clips->addImage(source, ImageInput::fromData(picture(i))).result());
                continue;
            }
            // A link as its enrichment leaves it (no enrichment runs here).
            const auto added = clips->addText(source, QStringLiteral("https://example.org/%1").arg(i), false).result();
            ASSERT_TRUE(added);
            ClipRecordStorageService::LinkMetadataUpdate metadata;
            metadata.title = QStringLiteral("Page %1").arg(i);
            metadata.image = picture(i);
            ASSERT_TRUE(clips->updateRecordToLink(*added, metadata).result());
        }
        records = queries->history();
        ASSERT_EQ(records.size(), 40);
        grid.setContext(&state, queries);
        grid.resize(1320, 360);
        grid.show();
        grid.configure(records, true, std::nullopt, true, QStringLiteral("BACK TO TOP"), QStringLiteral("en"),
                       std::nullopt, std::nullopt, std::nullopt, ColorScheme::light);
        ASSERT_EQ(grid.columnCount(), 5);
    }
    void TearDown() override { ImageRenderCache::shared().waitForPrefetches(); }

    // The key of the card's picture in the decoded-image cache.
    QString keyOf(qsizetype index) const {
        const ClipRecord& record = records.at(index);
        return record.type == ClipRecordType::image ? CardImageCacheKey::imageThumbnail(record)
                                                    : CardImageCacheKey::linkPreview(record);
    }
    bool decoded(qsizetype index) const { return ImageRenderCache::shared().cache().contains(keyOf(index)); }
    bool hasCell(qsizetype index) const { return grid.itemView(records.at(index).id) != nullptr; }
    qsizetype firstCell() const {
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (hasCell(i)) return i;
        }
        return -1;
    }
    qsizetype endOfCells() const {
        for (qsizetype i = records.size(); i > 0; --i) {
            if (hasCell(i - 1)) return i;
        }
        return 0;
    }
    // Forgets the decoded pictures of the cards that have no cell.
    void forgetPicturesWithoutCells() {
        ImageRenderCache::shared().waitForPrefetches();
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (!hasCell(i)) ImageRenderCache::shared().cache().remove(keyOf(i));
        }
    }
};

TEST_F(GridPrefetch, ScrollingDecodesTheNextCardsPicturesAheadOfThem) {
    // At the top: the cards after the cells.
    ImageRenderCache::shared().waitForPrefetches();
    qsizetype end = endOfCells();
    ASSERT_GT(end, 0);
    for (qsizetype i = end; i < end + 5; ++i) {
        EXPECT_FALSE(hasCell(i)) << i;
        EXPECT_TRUE(decoded(i)) << "card " << i << " of a " << rawValue(records[i].type).toStdString() << " clip";
    }
    // Only what comes next.
    const qsizetype notYet = end + 6;
    for (qsizetype i = notYet; i < records.size(); ++i) {
        ASSERT_FALSE(decoded(i)) << i;
    }

    // Two rows further down: the cards after the new last cell.
    grid.setContentOffset(2 * (ClipGridView::itemHeight + ClipGridView::spacing),
                          false);
    ImageRenderCache::shared().waitForPrefetches();
    end = endOfCells();
    ASSERT_GE(end, notYet);
    for (qsizetype i = end; i < end + 5; ++i) {
        EXPECT_FALSE(hasCell(i)) << i;
        EXPECT_TRUE(decoded(i)) << i;
    }

    // Scrolling back up from the end: the cards before the first cell.
    grid.setContentOffset(grid.documentHeight(), false);
    forgetPicturesWithoutCells();
    grid.setContentOffset(grid.contentOffset() - 2 * ClipGridView::itemHeight, false);
    ImageRenderCache::shared().waitForPrefetches();
    const qsizetype first = firstCell();
    ASSERT_GE(first, 5);
    for (qsizetype i = first - 5; i < first; ++i) {
        EXPECT_FALSE(hasCell(i)) << i;
        EXPECT_TRUE(decoded(i)) << i;
    }
    EXPECT_FALSE(decoded(0));
}

TEST_F(GridPrefetch, LiveScrollingDecodesAheadOnceItEnds) {
    ImageRenderCache::shared().waitForPrefetches();
    const qsizetype notYet = endOfCells() + 6;
    for (qsizetype i = notYet; i < records.size(); ++i) {
        ASSERT_FALSE(decoded(i)) << i;
    }
    // Turns of the wheel down, until cards beyond those decoded come into the cells.
    const QPoint at(660, 180);
    for (int turn = 0; turn < 10 && endOfCells() < notYet; ++turn) {
        QWheelEvent wheel(at, grid.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.scrollView()->viewport(), &wheel);
    }
    ASSERT_TRUE(grid.isLiveScrolling());
    const qsizetype end = endOfCells();
    ASSERT_GE(end, notYet);
    ASSERT_LT(end + 5, records.size());
    EXPECT_EQ(ImageRenderCache::shared().scheduledPrefetchCount(), 0);  // nothing while the wheel turns

    ASSERT_TRUE(pelutest::waitUntil([&] { return !grid.isLiveScrolling(); }));
    ImageRenderCache::shared().waitForPrefetches();
    for (qsizetype i = end; i < end + 5; ++i) {
        EXPECT_TRUE(decoded(i)) << i;
    }
}

}  // namespace
