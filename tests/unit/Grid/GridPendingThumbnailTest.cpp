// The card of an image too large to decode quickly, whose thumbnail is made
// after the clip was kept: it waits quietly while the thumbnail is made, then
// shows the image, or says "Image failed to load" when no thumbnail could be
// made. The grid changes it by itself in both cases.
#include "Models/ImageInput.h"
#include "Services/Store/ClipRecordBackgroundJobs.h"
#include "Services/Store/ClipRecordBackgroundWorkLimiter.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Utils/Images/ThumbnailDataFactory.h"
#include "Views/Cards/ClipCardView.h"
#include "Views/Grid/ClipGridCell.h"
#include "Views/Grid/ClipGridView.h"
#include "support/MemoryStore.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kFailed = QStringLiteral("Image failed to load");

// The background file work of the process, held back while this lives.
class HeldFileWork {
public:
    HeldFileWork() {
        for (int i = 0; i < ClipRecordBackgroundWorkLimiter::defaultPermits; ++i) {
            ClipRecordBackgroundJobs::fileWorkLimiter().acquire();
        }
    }
    ~HeldFileWork() { release(); }
    void release() {
        for (; held_ > 0; --held_) ClipRecordBackgroundJobs::fileWorkLimiter().release();
    }

private:
    int held_ = ClipRecordBackgroundWorkLimiter::defaultPermits;
};

struct GridPendingThumbnail : ::testing::Test, pelutest::MemoryStore {
    QTemporaryDir dir;
    ClipGridView grid;

    GridPendingThumbnail() {
        grid.setContext(&appState, queries);
        grid.resize(1320, 600);
        grid.show();
    }
    ~GridPendingThumbnail() override {
        EXPECT_TRUE(ClipRecordStorageService::waitForBackgroundJobs(std::chrono::seconds(60)));
    }

    QUuid addImageFile(const QString& name, const QByteArray& png) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(pelutest::writeFile(path, png));
        return clips->addImage(source, ImageInput::fromFilePath(path)).result().value();
    }
    // The grid shows the history as the store has it now.
    void show() {
        grid.configure(queries->history(), true, std::nullopt, false, QStringLiteral("BACK TO TOP"),
                       QStringLiteral("en"), std::nullopt, std::nullopt, std::nullopt, ColorScheme::light);
        QCoreApplication::processEvents();
    }
    const ClipCardView* card(const QUuid& id) const {
        const ClipGridCell* cell = grid.itemView(id);
        return cell ? cell->visualView() : nullptr;
    }
    // What the card of a clip shows in its content area.
    enum class Shows { nothing, image, placeholder, failed };
    Shows shows(const QUuid& id) const {
        const ClipCardView* view = card(id);
        if (!view) return Shows::nothing;
        bool image = false;
        bool placeholder = false;
        for (const ClipCardView::Element& element : view->contentElements()) {
            if (const auto* label = std::get_if<ClipCardView::Label>(&element); label && label->text == kFailed) {
                return Shows::failed;
            }
            image = image || std::holds_alternative<CardImageDrawingView>(element);
            placeholder = placeholder || std::holds_alternative<RoundedFillView>(element);
        }
        return image ? Shows::image : placeholder ? Shows::placeholder : Shows::nothing;
    }
};

TEST_F(GridPendingThumbnail, AThumbnailBeingMadeShowsAPlaceholderThenTheImageOrTheFailure) {
    const QSize size(8000, 6000);
    ASSERT_FALSE(ThumbnailDataFactory::isQuickToDecode(size));
    const QByteArray png = pelutest::solidColourPng(size, QColor(51, 170, 119));

    HeldFileWork held;
    const QUuid coming = addImageFile(QStringLiteral("coming.png"), png);
    const QUuid failing = addImageFile(QStringLiteral("failing.png"), png);
    show();
    for (const QUuid& id : {coming, failing}) {
        EXPECT_EQ(shows(id), Shows::placeholder) << "while the thumbnail is made the card waits, it has not failed";
    }

    // The file goes before its thumbnail is made: that one fails for real.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("failing.png"))));
    held.release();
    ASSERT_TRUE(pelutest::waitUntil(
        [&] {
            show();
            return shows(coming) == Shows::image && shows(failing) == Shows::failed;
        },
        std::chrono::seconds(60)))
        << "coming " << int(shows(coming)) << ", failing " << int(shows(failing));
}

}  // namespace
