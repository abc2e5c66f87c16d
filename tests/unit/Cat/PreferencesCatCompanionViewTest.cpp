// The "My Cat" preferences pane: its texts per language, its two controls
// and their settings, and its previews.
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Localization/L10n.h"
#include "Views/Cat/CatSpriteSheet.h"
#include "Views/Preferences/CatCompanionVariantButton.h"
#include "Views/Preferences/PreferencesCatCompanionView.h"
#include "support/TestEnvironment.h"
#include "unit/Shell/ShellTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using pelutest::waitUntil;

namespace {

Q_LOGGING_CATEGORY(lcPaneTest, "pelu.cat-pane-test")

struct PreferencesCatPaneTest : ::testing::Test {
    // The interface language belongs to the process-wide L10n object, so it is kept here and put
    // back in TearDown; the tests can start from English without changing it for others.
    QString previousLanguage;

    void SetUp() override {
        previousLanguage = L10n::shared().language();
        L10n::shared().setLanguage(QStringLiteral("en"));
        CatSpriteSheet::setResourceRootForTesting(QStringLiteral(":"));
        // Removing the two keys lets them fall back to their defaults, cat off and orange chosen,
        // whatever an earlier test stored.
        SettingsStore::shared().remove(SettingsKeys::showCatCompanion);
        SettingsStore::shared().remove(SettingsKeys::catCompanionVariant);
    }
    void TearDown() override {
        L10n::shared().setLanguage(previousLanguage);
        CatSpriteSheet::setResourceRootForTesting(QStringLiteral(":"));
        SettingsStore::shared().remove(SettingsKeys::showCatCompanion);
        SettingsStore::shared().remove(SettingsKeys::catCompanionVariant);
    }

    // Titles in button order, which is that of CatCompanionVariant::allCases: cream, orange, grey,
    // white.
    static QStringList titles(const PreferencesCatCompanionView& pane) {
        QStringList out;
        for (auto* button : pane.variantButtons()) {
            out << button->title();
        }
        return out;
    }
};

TEST_F(PreferencesCatPaneTest, TextsAndCatNamesFollowTheLanguage) {
    PreferencesCatCompanionView pane;
    EXPECT_EQ(pane.showToggle()->text(), QStringLiteral("Keep the cat with me"));
    EXPECT_EQ(pane.colorHeader()->text(), QStringLiteral("Choose cat"));
    EXPECT_EQ(titles(pane), (QStringList{"Toffee", "Pipi", "Ash", "Mili"}));

    // A pane built in English gives the new texts at once; no turn of the event loop lies between
    // the change and the checks.
    L10n::shared().setLanguage(QStringLiteral("zh"));
    EXPECT_EQ(titles(pane), (QStringList{QStringLiteral("奶糖"), QStringLiteral("皮皮"), QStringLiteral("灰豆"),
                                         QStringLiteral("米粒")}));
    EXPECT_EQ(pane.colorHeader()->text(), QStringLiteral("选择小猫"));
    EXPECT_EQ(pane.variantButtons()[0]->accessibleName(), QStringLiteral("奶糖"));

    // These languages have no cat names of their own and show the English ones.
    for (const char* code : {"de", "ja", "ko"}) {
        L10n::shared().setLanguage(QLatin1String(code));
        EXPECT_EQ(titles(pane), (QStringList{"Toffee", "Pipi", "Ash", "Mili"})) << code;
    }
}

TEST_F(PreferencesCatPaneTest, TheSwitchEnablesTheColoursAndAClickChoosesOne) {
    PreferencesCatCompanionView pane;
    pane.resize(620, 300);
    pane.show();
    const auto& buttons = pane.variantButtons();
    ASSERT_EQ(buttons.size(), 4);

    // Off by default: orange chosen, dimmed, and clicks do nothing.
    EXPECT_FALSE(pane.showToggle()->isChecked());
    // The row is disabled as a whole, yet button 1, orange, stays marked as chosen.
    EXPECT_FALSE(pane.variantRow()->isEnabled());
    EXPECT_TRUE(buttons[1]->isSelected());
    EXPECT_FALSE(buttons[1]->isCatEnabled());
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(SettingsStore::shared().value(SettingsKeys::catCompanionVariant), CatCompanionVariant::orange);

    pane.showToggle()->click();
    EXPECT_TRUE(SettingsStore::shared().value(SettingsKeys::showCatCompanion));
    // The setting is written within the click, but the widgets may follow in a later turn of the
    // event loop, hence the waits here and below.
    ASSERT_TRUE(waitUntil([&] { return pane.variantRow()->isEnabled(); }));
    EXPECT_TRUE(buttons[1]->isCatEnabled());

    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(SettingsStore::shared().value(SettingsKeys::catCompanionVariant), CatCompanionVariant::grey);
    ASSERT_TRUE(waitUntil([&] { return buttons[2]->isSelected(); }));
    EXPECT_FALSE(buttons[1]->isSelected());
    EXPECT_TRUE(buttons[2]->isChecked());

    // A change made elsewhere shows at once.
    SettingsStore::shared().setValue(SettingsKeys::catCompanionVariant, CatCompanionVariant(CatCompanionVariant::white));
    // Button 3 is white. No click took place: the pane follows the store, not just its own
    // controls.
    ASSERT_TRUE(waitUntil([&] { return buttons[3]->isSelected(); }));
}

TEST_F(PreferencesCatPaneTest, PreviewsAreEachColoursFirstIdleBlinkFrame) {
    PreferencesCatCompanionView pane;
    EXPECT_TRUE(pane.firstFramesByVariant().isEmpty());  // loaded when shown
    pane.show();
    ASSERT_EQ(pane.firstFramesByVariant().size(), 4);
    // Read from the same root as the pane, so both sides of the comparison come from the same
    // sheets.
    const QList<CatSpriteSheet> sheets = CatSpriteSheet::loadAll(lcPaneTest());
    for (int index = 0; index < 4; ++index) {
        const CatCompanionVariant variant = CatCompanionVariant::allCases()[index];
        QImage expected;
        for (const CatSpriteSheet& sheet : sheets) {
            if (sheet.id == variant.spriteSheetID()) {
                // The key 1 is the action's row in the sprite table.
                expected = sheet.framesByActionID.value(1).first();
            }
        }
        EXPECT_EQ(pane.variantButtons()[index]->image(), expected) << index;
    }
}

// Missing previews are reported again when the pane is shown a second time, unlike the sheet
// loader's own messages, which come once.
TEST_F(PreferencesCatPaneTest, WithoutSheetsEachShowingLogsFourMissingPreviews) {
    QTemporaryDir empty;
    CatSpriteSheet::setResourceRootForTesting(empty.path());
    PreferencesCatCompanionView pane;
    // Starts after the pane is built and before it is shown, since previews are looked up on
    // showing.
    LogCapture log;
    pane.show();
    // This wording differs from the loader's message about missing sheets, so only the pane's
    // reports count, one per colour.
    EXPECT_EQ(log.count(QStringLiteral("未找到设置页小猫首帧: ")), 4);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("未找到设置页小猫首帧: CatActionsSprite")));
    pane.hide();
    pane.show();
    // The capture is not cleared in between: 4 from the first showing plus 4 from the second.
    EXPECT_EQ(log.count(QStringLiteral("未找到设置页小猫首帧: ")), 8);
    for (auto* button : pane.variantButtons()) {
        EXPECT_TRUE(button->image().isNull());
    }
}

}  // namespace
