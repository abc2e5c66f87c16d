// The panel follows the interface language while it is on screen: a choice
// written to the settings file by hand (or by any other writer) redraws it.
#include "Services/Store/ClipRecordStorageService.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "support/TestEnvironment.h"
#include "Utils/Localization/L10n.h"
#include "Views/Cards/ClipCardView.h"
#include "Views/Grid/ClipGridCell.h"
#include "Views/Grid/ClipGridView.h"
#include "Views/Grid/ClipRecordListContentView.h"
#include "Views/MainWindow/HorizontalToolbar.h"
#include "Views/MainWindow/MainWindow.h"
#include "Views/MainWindow/SearchBox.h"
#include "Views/MainWindow/VerticalBottomBar.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>

#include <gtest/gtest.h>

namespace {

// Writes the language into the settings file as another program would.
bool writeLanguageByHand(const QString& language) {
    const QString path = SettingsStore::shared().filePath();
    QJsonObject settings;
    QFile current(path);
    // Existing settings are read first and written back, so only the language changes. If the file
    // cannot be opened, the object stays empty and the language becomes its sole entry.
    if (current.open(QIODevice::ReadOnly)) {
        settings = QJsonDocument::fromJson(current.readAll()).object();
    }
    settings.insert(SettingsKeys::appLanguage, language);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a reader does not
    // meet half a file. The chain below commits only after a successful write.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(settings).toJson()) > 0 && file.commit();
}

struct LanguageFixture : ::testing::Test {
    // Taken when the fixture is constructed, before the test body changes anything. TearDown also
    // runs after a failed ASSERT, so later tests get their language back.
    QString before = L10n::shared().language();
    void TearDown() override { L10n::shared().setLanguage(before); }
};

TEST_F(LanguageFixture, AHandEditOfTheSettingsFileRedrawsThePanelInTheNewLanguage) {
    // Fixes the starting language, as the English texts below would otherwise depend on the
    // settings at hand.
    L10n::shared().setLanguage(QStringLiteral("en"));
    auto container = ModelContainer::inMemory();
    auto clips = ClipRecordStorageService::create(container);
    auto queries = std::make_shared<ClipRecordQueries>(container);
    AppState state;
    const QUuid text = clips->addText({QStringLiteral("Editor"), QStringLiteral("org.example.editor")},
                                      QStringLiteral("hello"), false)
                           .result()
                           .value();
    MainWindow window(&state, queries);
    window.resize(1320, 360);
    window.show();
    ClipRecordListContentView* list = window.listView()->contentView();
    auto* toolbar = qobject_cast<HorizontalToolbar*>(window.listView()->bar());
    ASSERT_TRUE(toolbar);
    // Looks the cell up anew on each call instead of keeping a pointer, and gives null while the
    // grid has no card for the clip.
    auto card = [&]() -> const CardFooterView* {
        ClipGridCell* cell = list->grid()->itemView(text);
        return cell ? &cell->visualView()->footerView() : nullptr;
    };
    ASSERT_TRUE(pelutest::waitUntil([&] { return card() != nullptr; }));
    // \"hello\" has five letters, which gives the 5 in both languages.
    EXPECT_EQ(card()->extraInfo(), QStringLiteral("5 characters"));
    EXPECT_EQ(toolbar->searchBox()->textField()->placeholderText(), QStringLiteral("Search"));

    // The bar of a panel docked left or right names the history too.
    VerticalBottomBar vertical(&state, queries);
    EXPECT_EQ(vertical.switcherButton()->text(), QStringLiteral("History"));

    ASSERT_TRUE(writeLanguageByHand(QStringLiteral("de")));
    // The change is noticed through the event loop, so first the language and then the redrawn
    // card are waited for. The search box and the vertical bar are checked straight after, without
    // a wait of their own.
    ASSERT_TRUE(pelutest::waitUntil([&] { return L10n::shared().effectiveLanguage() == QStringLiteral("de"); }));
    ASSERT_TRUE(pelutest::waitUntil([&] { return card() && card()->extraInfo() == QStringLiteral("5 Zeichen"); }));
    EXPECT_EQ(toolbar->searchBox()->textField()->placeholderText(), QStringLiteral("Suchen"));
    EXPECT_EQ(vertical.switcherButton()->text(), QStringLiteral("Verlauf"));

    // The empty history names itself in the language shown now.
    ASSERT_TRUE(clips->deleteRecord(text, ClipRecordDeleteMode::permanent).result());
    ASSERT_TRUE(pelutest::waitUntil([&] { return list->grid()->emptyLabel()->isVisible(); }));
    EXPECT_EQ(list->grid()->emptyLabel()->text(), QStringLiteral("Verlauf ist leer"));
    // Switching back with no clips left shows that the empty text is redrawn too, not just set
    // once when the list runs empty.
    ASSERT_TRUE(writeLanguageByHand(QStringLiteral("en")));
    ASSERT_TRUE(
        pelutest::waitUntil([&] { return list->grid()->emptyLabel()->text() == QStringLiteral("History is empty"); }));
}

}  // namespace
