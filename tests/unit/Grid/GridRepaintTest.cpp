// What the grid repaints when its list changes: only the cards that came,
// went, moved or changed, and a card that only moved shows its kept
// rendering instead of being drawn again.
#include "Views/Cards/ClipCardView.h"
#include "Views/Cards/CardRenderingPool.h"
#include "Views/Grid/ClipGridCell.h"
#include "Views/Grid/ClipGridView.h"
#include "support/MemoryStore.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <string>

namespace {

// Paint events of the grid's viewport (their regions) and of its cards.
class PaintLog : public QObject {
public:
    explicit PaintLog(ClipGridView& grid) : grid_(grid) {
        qApp->installEventFilter(this);
    }
    ~PaintLog() override { qApp->removeEventFilter(this); }
    QRegion viewport;
    int viewportPaints = 0;
    QHash<QUuid, int> cards;  // paint events by the card's clip

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        if (watched == grid_.scrollView()->viewport()) {
            viewport += static_cast<QPaintEvent*>(event)->region();
            ++viewportPaints;
        } else if (auto* card = qobject_cast<ClipCardView*>(watched)) {
            for (auto it = grid_.visibleItems().cbegin(); it != grid_.visibleItems().cend(); ++it) {
                if (it.value()->visualView() == card) {
                    ++cards[it.key()];
                }
            }
        }
        return false;
    }

private:
    ClipGridView& grid_;
};

struct GridFixture : pelutest::MemoryStore {
    ClipGridView grid;
    QList<ClipRecord> records;
    std::optional<QUuid> selected;
    ColorScheme scheme = ColorScheme::light;

    GridFixture() {
        grid.setContext(&appState, queries);
        grid.resize(1320, 600);
    }
    QUuid add(const QString& text, const std::optional<QString>& html = std::nullopt) {
        QThread::msleep(2);  // distinct capture times keep the history order stable
        return clips
            ->addCapturedText(source, text, html, html ? std::optional(RichTextFormat::html) : std::nullopt)
            .result()
            .value()
            .recordID;
    }
    // Texts, rich texts and colours (links are left out: their enrichment
    // changes them a moment later).
    void addMixed(int n) {
        for (int i = 0; i < n; ++i) {
            switch (i % 3) {
            case 0: add(QStringLiteral("Clip %1\nwith a second line").arg(i)); break;
            case 1:
                add(QStringLiteral("Rich clip %1").arg(i),
                    QStringLiteral("<p><b>Rich</b> clip <i>%1</i></p>").arg(i));
                break;
            default: add(QStringLiteral("#%1").arg(0x204080 + i * 0x0a0b0c, 6, 16, QLatin1Char('0'))); break;
            }
        }
    }
    // Shows the grid over `n` mixed clips (the one at `selectedIndex`
    // selected) and lets it settle.
    void showMixed(int n, std::optional<int> selectedIndex = std::nullopt) {
        addMixed(n);
        grid.show();
        configure();
        if (selectedIndex) {
            selected = records.at(*selectedIndex).id;
            configure();
        }
        settle();
    }
    void configure() {
        records = queries->history();
        grid.configure(records, true, std::nullopt, false, QStringLiteral("BACK TO TOP"), QStringLiteral("en"),
                       selected, std::nullopt, std::nullopt, scheme);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    ClipCardView* card(const QUuid& id) const {
        ClipGridCell* item = grid.itemView(id);
        return item ? item->visualView() : nullptr;
    }
    QHash<QUuid, int> renderCounts() const {
        QHash<QUuid, int> counts;
        for (auto it = grid.visibleItems().cbegin(); it != grid.visibleItems().cend(); ++it) {
            counts.insert(it.key(), it.value()->visualView()->renderCount());
        }
        return counts;
    }
};

// The grid as the screen shows it, drawn through the widgets' paint events.
QImage grabbed(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Where two pictures differ first, or nothing when they are the same.
std::string firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height())
            .toStdString();
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return QStringLiteral("at %1,%2: %3 and %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .toStdString();
            }
        }
    }
    return {};
}

// A grid built anew for the same list and state: what the updated one must look like.
QImage freshPicture(GridFixture& f) {
    ClipGridView fresh;
    fresh.setContext(&f.appState, f.queries);
    fresh.resize(f.grid.size());
    fresh.show();
    fresh.configure(f.records, true, std::nullopt, false, QStringLiteral("BACK TO TOP"), QStringLiteral("en"),
                    f.selected, std::nullopt, std::nullopt, f.scheme);
    GridFixture::settle();
    return grabbed(fresh);
}

}  // namespace

TEST(GridRepaint, AnInsertionAtTheTopMovesTheShownCardsWithoutDrawingThemAgain) {
    GridFixture f;
    f.showMixed(9, 2);
    ASSERT_EQ(f.grid.visibleItems().size(), 9);
    // Every card was drawn once, by its first paint.
    const QHash<QUuid, int> before = f.renderCounts();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        ASSERT_EQ(it.value(), 1) << "a card was not painted, or drawn more than once";
    }
    QHash<QUuid, QRect> frames;
    QHash<QUuid, ClipGridCell*> cells;
    for (auto it = f.grid.visibleItems().cbegin(); it != f.grid.visibleItems().cend(); ++it) {
        frames.insert(it.key(), it.value()->geometry());
        cells.insert(it.key(), it.value());
    }

    PaintLog paints(f.grid);
    const int configuresBefore = f.grid.cellConfigureCount();
    const QUuid added = f.add(QStringLiteral("The newest clip"));
    // From the event loop, as the clip list reloads after a commit.
    QMetaObject::invokeMethod(&f.grid, [&f] { f.configure(); }, Qt::QueuedConnection);
    GridFixture::settle();

    ASSERT_EQ(f.grid.representedRecordIDs().value(0), added);
    // Only the new clip's cell was configured; the others kept theirs (the
    // selected one too: its selection did not change).
    EXPECT_EQ(f.grid.cellConfigureCount() - configuresBefore, 1);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        ASSERT_EQ(f.grid.itemView(it.key()), cells.value(it.key()));
        // It moved one place on, and was painted there from its kept rendering.
        EXPECT_NE(f.grid.itemView(it.key())->geometry(), frames.value(it.key()));
        EXPECT_GE(paints.cards.value(it.key()), 1);
        EXPECT_EQ(f.card(it.key())->renderCount(), it.value()) << "a card that only moved was drawn again";
    }
    ASSERT_TRUE(f.card(added));
    EXPECT_EQ(f.card(added)->renderCount(), 1);
    // All of it in one repaint: the new card's showing made no second one.
    EXPECT_EQ(paints.viewportPaints, 1);
    EXPECT_EQ(paints.cards.value(added), 1);

    // And the grid looks as a grid built for the new list.
    EXPECT_EQ(firstDifference(grabbed(f.grid), freshPicture(f)), "");
}

TEST(GridRepaint, ASelectionChangeRepaintsOnlyTheTwoCards) {
    GridFixture f;
    f.showMixed(9, 0);
    const QHash<QUuid, int> before = f.renderCounts();

    PaintLog paints(f.grid);
    const QUuid from = f.records.at(0).id;
    const QUuid to = f.records.at(6).id;
    f.selected = to;
    f.configure();
    GridFixture::settle();

    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const bool involved = it.key() == from || it.key() == to;
        EXPECT_EQ(f.card(it.key())->renderCount(), it.value() + (involved ? 1 : 0))
            << "card " << f.grid.dataSource().indexOf(it.key()) << " date "
            << f.card(it.key())->footerView().relativeDate().toStdString();
        EXPECT_EQ(paints.cards.value(it.key()) > 0, involved);
    }
    // Beneath the two cards only.
    const QRegion cards = QRegion(f.grid.itemView(from)->geometry()) + f.grid.itemView(to)->geometry();
    EXPECT_TRUE((paints.viewport - cards).isEmpty());
    EXPECT_TRUE(f.card(to)->isSelected());
    EXPECT_FALSE(f.card(from)->isSelected());
    EXPECT_EQ(firstDifference(grabbed(f.grid), freshPicture(f)), "");
}

TEST(GridRepaint, ARemovalRepaintsWhereTheCardWasAndWhereCardsMoved) {
    GridFixture f;
    f.showMixed(12);
    ASSERT_EQ(f.records.size(), 12);
    // Twelve cards in five columns: the third row holds the two oldest.
    const QUuid gone = f.records.at(10).id;
    const QUuid last = f.records.at(11).id;
    const QRect goneFrame = f.grid.itemView(gone)->geometry();
    const QRect lastFrame = f.grid.itemView(last)->geometry();
    const QHash<QUuid, int> before = f.renderCounts();

    PaintLog paints(f.grid);
    f.clips->deleteRecord(gone, ClipRecordDeleteMode::permanent).waitForFinished();
    f.configure();
    GridFixture::settle();
    ASSERT_EQ(f.grid.visibleItems().size(), 11);
    ASSERT_EQ(f.grid.itemView(last)->geometry(), goneFrame);

    // The last card moved into the gap: the two places and their shadows,
    // nothing of the first row nor of the rest of the second.
    const QRegion expected = QRegion(goneFrame.adjusted(-40, -40, 40, 40)) + lastFrame.adjusted(-40, -40, 40, 40);
    EXPECT_FALSE(paints.viewport.isEmpty());
    EXPECT_TRUE((paints.viewport - expected).isEmpty()) << "the grid repainted beyond the cards that changed";
    for (int i : {0, 1, 2, 3, 4, 8, 9}) {
        EXPECT_EQ(paints.cards.value(f.records.at(i).id), 0) << "card " << i;
    }
    EXPECT_GE(paints.cards.value(last), 1);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() != gone) {
            EXPECT_EQ(f.card(it.key())->renderCount(), it.value());
        }
    }
    EXPECT_EQ(firstDifference(grabbed(f.grid), freshPicture(f)), "");
}

TEST(GridRepaint, KeptRenderingsFollowTheSchemeAndLookAsTheCardDrawnDirectly) {
    GridFixture f;
    f.showMixed(6, 1);

    for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        const QHash<QUuid, int> before = f.renderCounts();
        f.scheme = scheme;
        f.configure();
        GridFixture::settle();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            ClipCardView* card = f.card(it.key());
            EXPECT_EQ(card->renderCount(), it.value() + 1) << "a new scheme draws every card again";
            EXPECT_EQ(card->appearance(), scheme);
            // The kept rendering is the card as render() draws it.
            QImage direct(card->size(), QImage::Format_ARGB32_Premultiplied);
            direct.fill(Qt::transparent);
            {
                QPainter painter(&direct);
                card->render(painter);
            }
            QImage painted(card->size(), QImage::Format_ARGB32_Premultiplied);
            painted.fill(Qt::transparent);
            static_cast<QWidget*>(card)->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
            EXPECT_EQ(firstDifference(painted, direct), "");
        }
        EXPECT_EQ(firstDifference(grabbed(f.grid), freshPicture(f)), "");
    }
}

TEST(GridRepaint, ACellPutAsideGivesItsPixelsToTheNextNewCardAndAHiddenGridKeepsNone) {
    GridFixture f;
    f.showMixed(3);
    const QUuid gone = f.records.at(0).id;
    ClipGridCell* cell = f.grid.itemView(gone);
    ASSERT_TRUE(cell && cell->visualView()->hasCachedRendering());
    const uchar* pixels = cell->visualView()->cachedRendering().constBits();
    f.clips->deleteRecord(gone, ClipRecordDeleteMode::permanent).waitForFinished();
    f.configure();
    GridFixture::settle();
    EXPECT_FALSE(f.grid.itemView(gone));
    EXPECT_FALSE(cell->visualView()->hasCachedRendering());
    EXPECT_EQ(CardRenderingPool::keptCount(), 1);
    // The renderings share memory: at a pixel ratio of 1 nine fit one block.
    EXPECT_EQ(CardRenderingPool::hugePageBlockCount(), 1);

    // The next new card is drawn into those pixels, whole: no trace of the
    // card that had them.
    const QUuid added = f.add(QStringLiteral("A new clip"));
    f.configure();
    GridFixture::settle();
    ClipCardView* card = f.card(added);
    ASSERT_TRUE(card && card->hasCachedRendering());
    EXPECT_EQ(card->cachedRendering().constBits(), pixels);
    EXPECT_EQ(CardRenderingPool::keptCount(), 0);
    QImage direct(card->size(), QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::transparent);
    {
        QPainter painter(&direct);
        card->render(painter);
    }
    EXPECT_EQ(firstDifference(card->cachedRendering(), direct), "");

    // Hidden, no card keeps pixels, shown or put aside.
    f.clips->deleteRecord(added, ClipRecordDeleteMode::permanent).waitForFinished();
    f.configure();
    GridFixture::settle();
    EXPECT_EQ(CardRenderingPool::keptCount(), 1);
    f.grid.hide();
    EXPECT_EQ(CardRenderingPool::keptCount(), 0);
    EXPECT_EQ(CardRenderingPool::hugePageBlockCount(), 0) << "a hidden grid holds no pixel memory";
    for (ClipGridCell* item : f.grid.visibleItems()) {
        EXPECT_FALSE(item->visualView()->hasCachedRendering());
    }
}
