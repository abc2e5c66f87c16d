#include "Views/Components/EmojiPicker/EmojiCategoryItem.h"
#include "Views/Components/EmojiPicker/EmojiGridView.h"
#include "Views/Components/EmojiPicker/EmojiPicker.h"
#include "Views/Components/EmojiPicker/EmojiPickerPopover.h"
#include "Views/Components/EmojiPicker/EmojiPickerState.h"
#include "Views/Components/EmojiPicker/EmojiPickerView.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

struct EmojiPickerFixture {
    QStringList picked;
    EmojiPickerView view{[this](const QString& emoji) { picked.append(emoji); }};
    EmojiPickerFixture() {
        EmojiPicker::setKeywordsFileForTesting(QStringLiteral(":/emoji/EmojiKeywords.json"));
        view.resize(EmojiPickerPopover::pickerWidth, EmojiPickerPopover::pickerHeight);
        view.show();
        QCoreApplication::processEvents();
    }
    QList<EmojiCategory> highlighted() const {
        QList<EmojiCategory> result;
        for (EmojiCategory c : allEmojiCategoryCases()) {
            if (view.isCategoryHighlighted(c)) result.append(c);
        }
        return result;
    }
};

TEST(EmojiPickerView, OpensOnTheSmileysAndFollowsTheScrolledSection) {
    EmojiPickerFixture f;
    EXPECT_TRUE(f.view.showsSections());
    EXPECT_EQ(f.highlighted(), QList<EmojiCategory>({EmojiCategory::smileys}));

    // Scrolling until the food section reaches the top highlights food.
    QScrollBar* scroll = f.view.sectionsScrollArea()->verticalScrollBar();
    scroll->setValue(f.view.sectionsGrid()->sectionTop(2));
    EXPECT_EQ(f.highlighted(), QList<EmojiCategory>({EmojiCategory::food}));

    // A category button while a query is typed: the query goes, the list jumps to that section.
    f.view.searchField()->setText("cat");
    EXPECT_FALSE(f.view.showsSections());
    EXPECT_TRUE(f.highlighted().isEmpty());
    f.view.categoryButton(EmojiCategory::travel)->click();
    EXPECT_TRUE(f.view.searchField()->text().isEmpty());
    EXPECT_TRUE(f.view.showsSections());
    EXPECT_EQ(scroll->value(), std::min(scroll->maximum(), f.view.sectionsGrid()->sectionTop(4)));
    EXPECT_EQ(f.highlighted(), QList<EmojiCategory>({EmojiCategory::travel}));
    // The last section cannot reach the top; its button stays highlighted all the same.
    f.view.categoryButton(EmojiCategory::flags)->click();
    EXPECT_EQ(f.highlighted(), QList<EmojiCategory>({EmojiCategory::flags}));
}

TEST(EmojiPickerView, TypingSearchesClearingBringsTheSectionsBack) {
    EmojiPickerFixture f;
    f.view.searchField()->setText("   ");  // only spaces: empty results, no search, nothing highlighted
    EXPECT_FALSE(f.view.showsSections());
    EXPECT_TRUE(f.view.state()->searchResults().isEmpty());
    EXPECT_TRUE(f.highlighted().isEmpty());
    EXPECT_TRUE(f.view.clearButton()->isVisibleTo(&f.view));

    f.view.searchField()->setText("thumbs up");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.view.state()->searchResults().isEmpty(); }, 10000));
    EXPECT_TRUE(f.view.state()->searchResults().contains(QStringLiteral("👍")));

    // An answer for an older query is dropped: typing on before "rainbow" is
    // answered shows only the answer for the newer query, never the rainbow.
    // Searches complete in the order they were started, so once a search
    // started after both has answered, both answers have come.
    QList<QStringList> shown;
    const QMetaObject::Connection recording =
        QObject::connect(f.view.state(), &EmojiPickerState::searchResultsChanged, &f.view,
                         [&] { shown.append(f.view.state()->searchResults()); });
    f.view.searchField()->setText("rainbow");
    f.view.searchField()->setText("zzzzunknown");
    auto later = std::make_shared<std::optional<QStringList>>();
    EmojiPicker::searchAsync(QStringLiteral("rainbow"), [later](const QStringList& results) { *later = results; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later->has_value(); }, 10000));
    QObject::disconnect(recording);
    EXPECT_TRUE((*later)->contains(QStringLiteral("🌈")));  // the older query has an answer to drop
    EXPECT_EQ(shown, QList<QStringList>({QStringList()}));
    EXPECT_TRUE(f.view.state()->searchResults().isEmpty());

    f.view.clearButton()->click();
    EXPECT_TRUE(f.view.showsSections());
    EXPECT_TRUE(f.view.state()->searchResults().isEmpty());
    EXPECT_EQ(f.highlighted(), QList<EmojiCategory>({EmojiCategory::smileys}));
}

TEST(EmojiPickerView, AClickOnACellPicksItsEmoji) {
    EmojiPickerFixture f;
    EmojiGridView* grid = f.view.sectionsGrid();
    const QRect first = grid->cellRect(0, 0);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, first.center());
    EXPECT_EQ(f.picked, QStringList({EmojiCategoryItem::all()[0].emojis[0]}));
    // Between cells: nothing.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(first.right() + 4, first.center().y()));
    EXPECT_EQ(f.picked.size(), 1);

    // Without a pick action a click does nothing.
    EmojiPickerView bare(nullptr);
    bare.resize(318, 460);
    bare.show();
    QTest::mouseClick(bare.sectionsGrid(), Qt::LeftButton, Qt::NoModifier,
                      bare.sectionsGrid()->cellRect(0, 0).center());
}

TEST(EmojiPickerPopover, GoesUnderItsAnchorOrAboveItWhenShortOfRoom) {
    const QRect screen(0, 0, 1920, 1080);
    const QRect low = EmojiPickerPopover::placement(QRect(400, 100, 20, 20), screen);
    EXPECT_EQ(low.top(), 126);
    EXPECT_EQ(low.left(), 410 - 159);  // centred under the anchor
    const QRect clamped = EmojiPickerPopover::placement(QRect(0, 100, 20, 20), screen);
    EXPECT_EQ(clamped.left(), 0);  // kept on screen
    const QRect high = EmojiPickerPopover::placement(QRect(800, 900, 20, 20), screen);
    EXPECT_EQ(high.top() + high.height(), 900 - 6);
}

}  // namespace
