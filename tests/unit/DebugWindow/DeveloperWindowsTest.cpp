/*
 * These tests cover the developer windows: the mapping of stored records to key and value rows,
 * the database browser, the settings file list, the debug panel and the sprite preview. Text and
 * mapping rules are checked through static functions on values, while window behaviour is checked
 * on real widgets over an in-memory store. Changes reach the windows through the event loop, so
 * such checks wait for a condition with a time limit. Several tests change objects shared by the
 * process, such as the settings, the workspace, the language or the number locale.
 */
#include "unit/Shell/ShellTestSupport.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Workspace/InMemoryWorkspace.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ClipSpaceTable.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Storage/Clips/StoreChangeNotifier.h"
#include "Storage/Clips/StoreDatabase.h"
#include "Services/App/LanguageService.h"
#include "Utils/Localization/L10n.h"
#include "Utils/ClipboardData/ClipboardMarker.h"
#include "Views/DebugWindow/DatabaseDetailMapping.h"
#include "Views/DebugWindow/DatabaseWindow.h"
#include "Views/DebugWindow/DebugWindow.h"
#include "Views/DebugWindow/DeveloperWindowScenes.h"
#include "Views/DebugWindow/KeyValueDetailView.h"
#include "Views/DebugWindow/SettingsFileWindow.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace DatabaseDetailMapping;

namespace {

// Keeps the order of the rows, so comparisons with this list also check their sequence.
QStringList keys(const KeyValueItems& items) {
    QStringList result;
    for (const KeyValueItem& item : items) result.append(item.key);
    return result;
}

// Returns the first row with this key. A missing row gives a marker that differs from both "-" and
// the empty text, which are legitimate values here.
QString valueOf(const KeyValueItems& items, const QString& key) {
    for (const KeyValueItem& item : items) {
        if (item.key == key) return item.value;
    }
    return QStringLiteral("<absent>");
}

// The plain text form joins "key: value" rows with line breaks and escapes nothing. The JSON form
// has to escape, so it is checked by parsing it back.
TEST(KeyValueDetail, TextAndJsonFormsKeepLinesQuotesAndBackslashes) {
    const KeyValueItems items{{QStringLiteral("a"), QStringLiteral("one\ntwo")},
                              {QStringLiteral("b\"q"), QStringLiteral("back\\slash \"quoted\"")}};
    EXPECT_EQ(KeyValueDetailView::allText(items), QStringLiteral("a: one\ntwo\nb\"q: back\\slash \"quoted\""));
    const QJsonObject parsed = QJsonDocument::fromJson(KeyValueDetailView::allJSON(items).toUtf8()).object();
    EXPECT_EQ(parsed.value(QStringLiteral("a")).toString(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(parsed.value(QStringLiteral("b\"q")).toString(), QStringLiteral("back\\slash \"quoted\""));
    // Looks at the raw JSON, where the line break must appear as a backslash followed by n.
    EXPECT_TRUE(KeyValueDetailView::allJSON(items).contains(QStringLiteral("one\\ntwo")));
    EXPECT_EQ(KeyValueDetailView::allText({}), QString());
    EXPECT_TRUE(QJsonDocument::fromJson(KeyValueDetailView::allJSON({}).toUtf8()).object().isEmpty());
    // Two rows of one key do not stop anything; the later one wins.
    EXPECT_EQ(QJsonDocument::fromJson(KeyValueDetailView::allJSON({{"k", "1"}, {"k", "2"}}).toUtf8())
                  .object()
                  .value("k")
                  .toString(),
              QStringLiteral("2"));
}

// Clipboard contents can be private, so the log may state how long the copied text was, but not
// what it was.
TEST(KeyValueDetail, CopiesCarryTheMarkerAndTheLogNamesOnlyTheLength) {
    KeyValueDetailView view;
    EXPECT_TRUE(view.showsPlaceholder());
    view.setContent(QStringLiteral("ClipRecord 详情"), {{QStringLiteral("text"), QStringLiteral("hunter2-secret")}});
    EXPECT_FALSE(view.showsPlaceholder());
    // Created after the content was set, so the capture concerns the copy itself.
    LogCapture log;
    view.copy(QStringLiteral("hunter2-secret"));
    EXPECT_EQ(Clipboard::general().data(QStringLiteral("text/plain")).value_or(QByteArray()), "hunter2-secret");
    EXPECT_TRUE(ClipboardMarker::hasMarker(Clipboard::general()));
    // The text hunter2-secret has 7 + 1 + 6 = 14 characters.
    EXPECT_TRUE(log.contains(QStringLiteral("📋 已复制到剪贴板：14 个字符")));
    EXPECT_FALSE(log.contains(QStringLiteral("hunter2")));
}

FileRecord fileAt(const char* path) {
    return FileRecord(QUuid::createUuid(), QString::fromUtf8(path), 0, QDateTime::currentDateTimeUtc(), false);
}

// A record with just the type and source filled in; each test adds the fields whose rows it wants
// to see.
ClipRecord debugClip(ClipRecordType type) {
    ClipRecord r = ClipRecord::create(type);
    r.sourceApp = QStringLiteral("Editor");
    r.sourceAppId = QStringLiteral("org.example.Editor");
    return r;
}

// Optional fields follow two patterns. The common rows are present even without a value and then
// show "-", while the rows of a particular content type are left out when their field is unset.
TEST(DatabaseDetailMapping, ClipRowsFollowTheStoredFields) {
    const QStringList base{"id", "type", "createdAt", "lastPasteAt", "pasteCount", "space", "sourceApp",
                           "sourceAppBundleId"};
    ClipRecord text = debugClip(ClipRecordType::text);
    text.text = QStringLiteral("  hello\n");
    text.textCount = 7;
    EXPECT_EQ(keys(clipRecordItems(text, std::nullopt)), (base + QStringList{"text", "textCount"}));
    EXPECT_EQ(valueOf(clipRecordItems(text, std::nullopt), "space"), "-");
    // Spaces and line breaks come through untouched, since this view is meant to show what is
    // really stored.
    EXPECT_EQ(valueOf(clipRecordItems(text, std::nullopt), "text"), "  hello\n");

    ClipRecord bare = debugClip(ClipRecordType::text);
    // A missing name and an empty one are told apart: the first gives "-", the second an empty
    // value.
    bare.sourceApp.reset();
    bare.sourceAppId = QString();
    EXPECT_EQ(valueOf(sourceItems(bare), "sourceApp"), "-");
    EXPECT_EQ(valueOf(sourceItems(bare), "sourceAppBundleId"), "");

    ClipRecord image = debugClip(ClipRecordType::image);
    // The height is left unset, so just the width gets a row.
    image.imageWidth = 10;
    EXPECT_EQ(keys(imageItems(image)), QStringList{"imageWidth"});
    // An empty byte array is still a value, so the row appears and reports 0 bytes. The bytes
    // themselves are not shown.
    image.imageThumbnail = QByteArray();
    EXPECT_EQ(valueOf(imageItems(image), "imageThumbnail"), "<Data 0 bytes>");

    ClipRecord files = debugClip(ClipRecordType::files);
    EXPECT_TRUE(filesItems(files).isEmpty());
    // An empty list is treated like a missing one: neither gives a count of zero.
    files.files = QList<FileRecord>{};
    EXPECT_TRUE(filesItems(files).isEmpty());
    files.files = QList<FileRecord>{fileAt("/a"), fileAt("/b"),
                                    fileAt("/c")};
    EXPECT_EQ(valueOf(filesItems(files), "files.count"), "3");
    // The paths are listed one per line in the order of the files.
    EXPECT_EQ(valueOf(filesItems(files), "files.paths"), "/a\n/b\n/c");

    ClipRecord colour = debugClip(ClipRecordType::color);
    colour.color = QStringLiteral("rgba(1, 2, 3, 1.0)");
    EXPECT_EQ(keys(colorItems(colour)), QStringList{"color"});

    ClipSpace space(QUuid::createUuid(), QStringLiteral("Work"), QStringLiteral("⭐"), IconType::emoji, 1000);
    // The icon of a space and its numeric last argument do not appear among the rows.
    EXPECT_EQ(keys(makeItems(space)), (QStringList{"id", "name", "createdAt"}));
    FileRecord file = fileAt("/tmp/x");
    file.size = 512;
    EXPECT_EQ(makeItems(file).size(), 6);
    // The size is given as a plain number of bytes, without unit or grouping.
    EXPECT_EQ(valueOf(makeItems(file), "size.bytes"), "512");
    EXPECT_EQ(valueOf(makeItems(file), "videoMetadata"), "-");
    UsageEvent event = UsageEvent::create(UsageEventType::search);
    EXPECT_EQ(makeItems(event).size(), 14);
    EXPECT_EQ(valueOf(makeItems(event), "recordID"), "-");
    EXPECT_EQ(valueOf(makeItems(event), "contentType"), "-");
    // Identifiers are shown in capitals and without braces, which differs from Qt's default text.
    EXPECT_EQ(uuidText(event.id), event.id.toString(QUuid::WithoutBraces).toUpper());
}

TEST(DatabaseWindow, SummariesAndApplicationTexts) {
    ClipRecord text = debugClip(ClipRecordType::text);
    // Three leading line breaks, 30 letters, one emoji made of several joined code points, then
    // more letters than a summary can hold.
    text.text = QStringLiteral("\n\n\n") + QString(30, QChar('a')) + QString::fromUtf8("👩‍👩‍👧‍👦") + QString(100, QChar('b'));
    const QString summary = DatabaseWindow::summary(text);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("aaa")));
    EXPECT_TRUE(summary.contains(QString::fromUtf8("👩‍👩‍👧‍👦")));  // the family counts as one, never cut
    // Without the leading breaks, the summary holds 80 visible characters: 30 letters, 1 family
    // and 49 more letters. The size is counted in UTF-16 units, of which the family takes several,
    // so it exceeds 80. Nothing is appended to mark the cut.
    EXPECT_EQ(summary.size(), 30 + QString::fromUtf8("👩‍👩‍👧‍👦").size() + 49);
    text.text.reset();
    // A missing text gets a placeholder of its own, so the table cell does not look broken or
    // blank.
    EXPECT_EQ(DatabaseWindow::summary(text), QStringLiteral("(空文本)"));
    // Unknown dimensions are shown as question marks, not as zero.
    EXPECT_EQ(DatabaseWindow::summary(debugClip(ClipRecordType::image)), QStringLiteral("图片 ?x?"));
    // A missing file list counts as zero files.
    EXPECT_EQ(DatabaseWindow::summary(debugClip(ClipRecordType::files)), QStringLiteral("文件 0 个"));
    ClipRecord colour = debugClip(ClipRecordType::color);
    colour.color = QStringLiteral("not a colour");
    // The colour text is shown as stored, even when it cannot be read as a colour.
    EXPECT_EQ(DatabaseWindow::summary(colour), QStringLiteral("not a colour"));
    EXPECT_EQ(DatabaseWindow::displayApp(std::nullopt, std::nullopt), QStringLiteral("- (-)"));
    // Here an empty name is shown as "-" just like a missing one, unlike in the detail rows.
    EXPECT_EQ(DatabaseWindow::displayApp(QString(), QStringLiteral("org.x")), QStringLiteral("- (org.x)"));
}

TEST(DatabaseWindow, BrowsesTheLiveStore) {
    auto container = ModelContainer::inMemory();
    // A separate connection to the same container plays the part of the code that writes clips
    // while the window is open.
    auto db = container->openConnection();
    ClipRecord older = debugClip(ClipRecordType::text);
    older.text = QStringLiteral("older");
    // One minute back, so the order by time does not depend on how quickly the two records are
    // created.
    older.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    ClipRecord newer = debugClip(ClipRecordType::text);
    newer.text = QStringLiteral("newer");
    ClipRecordTable::insert(*db, older);
    ClipRecordTable::insert(*db, newer);
    ClipSpace low(QUuid::createUuid(), QStringLiteral("Low"), QStringLiteral("⭐"), IconType::emoji, 1000);
    ClipSpace high(QUuid::createUuid(), QStringLiteral("High"), QStringLiteral("⭐"), IconType::emoji, 2000);
    ClipSpaceTable::insert(*db, low);
    ClipSpaceTable::insert(*db, high);

    DatabaseWindow window(container);
    EXPECT_EQ(window.selectedTable(), DBTable::clipRecord);
    EXPECT_EQ(window.countText(), QStringLiteral("共 2 条"));
    // The most recent clip is in the first row, even though it was inserted last.
    EXPECT_EQ(window.table()->item(0, 1)->text(), QStringLiteral("newer"));
    EXPECT_TRUE(window.detailView()->showsPlaceholder());

    // Selecting everything still leads to one record in the details, namely the one in the first
    // row.
    window.table()->selectAll();
    EXPECT_EQ(valueOf(window.detailItems(), "text"), QStringLiteral("newer"));

    window.setSelectedTable(DBTable::clipSpace);
    EXPECT_EQ(window.table()->item(0, 0)->text(), QStringLiteral("High"));
    // Switching the table must clear the details, or they would describe a record that is no
    // longer listed.
    EXPECT_TRUE(window.detailView()->showsPlaceholder());
    window.setSelectedTable(DBTable::clipRecord);
    // Coming back does not bring the former selection with it.
    EXPECT_TRUE(window.table()->selectionModel()->selectedRows().isEmpty());

    // A commit elsewhere shows up in the open table.
    ClipRecord third = debugClip(ClipRecordType::text);
    third.text = QStringLiteral("third");
    ClipRecordTable::insert(*db, third);
    // The insert went straight to the table, so the test posts the change itself. The window is
    // then expected to reload on its own, and waiting allows for a refresh that arrives through
    // the event loop.
    StoreChangeNotifier::shared().post({third.id});
    ASSERT_TRUE(pelutest::waitUntil([&] { return window.countText() == QStringLiteral("共 3 条"); }));
}

// Six entries are stored and four are listed. The two whose keys begin with "NSWindow Frame" or
// "NSSplitView" hold window layout and are hidden.
TEST(SettingsFileWindow, ListsSortsDescribesAndFilters) {
    QJsonObject stored;
    stored.insert("cherry", true);
    stored.insert("Banana", QJsonArray{"a", "b"});
    stored.insert("apple", QJsonObject{{"k", 1}});
    stored.insert("NSWindow Frame main", "0 0 10 10");
    stored.insert("NSSplitView state", "x");
    // Tests that hiding depends on letter case: this key in small letters stays in the list.
    stored.insert("nswindow lower", 2.5);
    const QList<SettingsFileWindow::Item> items = SettingsFileWindow::itemsFrom(stored);
    QStringList order;
    for (const auto& item : items) order.append(item.key);
    // Sorted without regard to case. By character code, "Banana" would come before "apple".
    EXPECT_EQ(order, (QStringList{"apple", "Banana", "cherry", "nswindow lower"}));
    // Containers are described by their number of entries in brackets, followed by the entries
    // themselves.
    EXPECT_EQ(items[0].valueDescription, QStringLiteral("{1} k: 1"));
    EXPECT_EQ(items[1].valueDescription, QStringLiteral("[2] a, b"));
    EXPECT_EQ(items[2].valueDescription, QStringLiteral("true"));
    EXPECT_EQ(items[2].typeName, QStringLiteral("Bool"));
    EXPECT_EQ(items[3].valueDescription, QStringLiteral("2.5"));
    // The space after the count remains even when nothing follows it.
    EXPECT_EQ(SettingsFileWindow::describe(QJsonArray{}), QStringLiteral("[0] "));
    // The search ignores case and looks at the described values, so "TRUE" finds the boolean
    // entry.
    EXPECT_EQ(SettingsFileWindow::filter(items, QStringLiteral("TRUE")).size(), 1);
    EXPECT_TRUE(SettingsFileWindow::filter(items, QStringLiteral("Bool")).isEmpty());  // type names are not searched
}

TEST(DebugWindow, BackdropWipeAndStatus) {
    InMemoryWorkspace workspace;
    Workspace::setShared(&workspace);
    // No application is in front yet, which gives the text for "unknown".
    EXPECT_EQ(DebugWindow::makeFrontmostApplicationDescription(), QStringLiteral("未知"));
    // The empty second field stands for an application without an identifier, and the description
    // says so instead of showing empty parentheses.
    workspace.setFrontmostApplication(RunningApplication{QStringLiteral("Editor"), QString(), 5, 1});
    EXPECT_EQ(DebugWindow::makeFrontmostApplicationDescription(), QStringLiteral("Editor (无 Bundle ID)"));
    // The workspace is a local object, so the shared pointer to it is taken back before the rest
    // of the test runs.
    Workspace::setShared(nullptr);

    // The number follows the user's locale, in contrast to the colour texts, which keep the
    // decimal point. The next line shows what this means for a German user: a comma.
    EXPECT_EQ(DebugWindow::formatted(0.4), QLocale().toString(0.4, 'f', 2));
    EXPECT_EQ(QLocale(QLocale::German).toString(0.4, 'f', 2), QStringLiteral("0,40"));
    // A value far from the default, so that the reset below has something visible to undo.
    SettingsStore::shared().setValue(SettingsKeys::mainWindowLightBackdropTintAlpha, 1.5);
    auto container = ModelContainer::inMemory();
    DebugWindow window(container);
    EXPECT_TRUE(window.accessibilityStatus().has_value());
    EXPECT_EQ(window.countText(), QStringLiteral("项目数: 0"));
    window.resetBackdrop();
    EXPECT_EQ(SettingsStore::shared().value(SettingsKeys::mainWindowLightBackdropTintAlpha), 0.4);
    // The dark value was never set here; the reset covers both appearances in one step.
    EXPECT_EQ(SettingsStore::shared().value(SettingsKeys::mainWindowDarkBackdropTintAlpha), 0.12);

    // Makes sure that there is at least one entry for the wipe to remove.
    SettingsStore::shared().setStringValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    window.wipeSettings();
    EXPECT_TRUE(SettingsStore::shared().snapshot().isEmpty());

    // Seeding continues after this call returns. Meanwhile isSeeding is true and button 9 is
    // disabled.
    window.runSeedData();
    EXPECT_TRUE(window.isSeeding());
    EXPECT_FALSE(window.actionButton(9)->isEnabled());
    window.runSeedData();  // a second press while running does nothing
    ASSERT_TRUE(pelutest::waitUntil([&] { return !window.isSeeding(); }, std::chrono::seconds(20)));
    EXPECT_EQ(window.seedStatusText(), QStringLiteral("Seed Data 已写入。"));
    // The count is awaited separately because it may be refreshed later than the status text.
    EXPECT_TRUE(pelutest::waitUntil([&] { return window.countText() != QStringLiteral("项目数: 0"); }));
}

TEST(DebugWindow, ThePickerShowsTheLanguageInForce) {
    // The language is shared by the process. A destructor resets it even if the test leaves early,
    // and since this object is declared before the window, it runs after the window is gone.
    struct Restore {
        ~Restore() { L10n::shared().setLanguage(QStringLiteral("system")); }
    } restore;
    // Set before the window exists, so the first check concerns the initial mark and the later
    // ones concern updates to an open window.
    L10n::shared().setLanguage(QStringLiteral("de"));
    DebugWindow window(ModelContainer::inMemory());
    EXPECT_EQ(window.shownLanguage(), LanguageService::Language::german);
    // A change made elsewhere (the preferences, the settings file) moves the mark.
    struct Case {
        const char* stored;
        LanguageService::Language shown;
    };
    const Case cases[] = {
        {"ja", LanguageService::Language::japanese},
        {"system", LanguageService::Language::system},
        {"zh", LanguageService::Language::chinese},
    };
    // The same window stays open throughout, so each step shows that it follows a change it did
    // not make itself.
    for (const Case& c : cases) {
        L10n::shared().setLanguage(QString::fromLatin1(c.stored));
        EXPECT_EQ(window.shownLanguage(), c.shown) << c.stored;
    }
}

TEST(DebugWindow, EveryButtonHasItsSymbol) {
    DebugWindow window(ModelContainer::inMemory());
    // The loop relies on actionButton returning null for an index past the last button.
    for (int index = 0; QPushButton* button = window.actionButton(index); ++index) {
        EXPECT_FALSE(button->icon().isNull()) << qPrintable(button->text());
    }
    // If the window had no buttons, the loop above would end at once and check nothing. This line
    // demands that index 10 exists.
    EXPECT_NE(window.actionButton(10), nullptr);
    // Found by its object name, so renaming that object would make the next assertion fail.
    auto* reset = window.findChild<QPushButton*>(QStringLiteral("DebugBackdropReset"));
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(reset->icon().isNull());
}

TEST(DebugWindow, OpensThePreferencesAndTheStatisticsOnce) {
    // Built through the scene factory, as the application would do it by identifier, instead of
    // constructing the class directly.
    std::unique_ptr<QWidget> panel(DeveloperWindowScenes::make(QStringLiteral("debug"), ModelContainer::inMemory()));
    auto* debug = qobject_cast<DebugWindow*>(panel.get());
    ASSERT_NE(debug, nullptr);
    // Hidden windows are counted as well, so a duplicate that was created but not shown would
    // still be noticed.
    const auto windowsNamed = [](const QString& id) {
        QList<QWidget*> found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == id) found.append(window);
        }
        return found;
    };
    struct Case {
        int button;
        const char* id;
    };
    // The numbers are positions among the panel's action buttons; inserting a button ahead of them
    // means changing them here.
    for (const Case c : {Case{0, "preferences"}, Case{4, "statistics"}}) {
        const QString id = QString::fromLatin1(c.id);
        // A window left over from elsewhere would make the count of one below meaningless.
        ASSERT_TRUE(windowsNamed(id).isEmpty()) << c.id;
        debug->actionButton(c.button)->click();
        ASSERT_TRUE(pelutest::waitUntil([&] {
            const QList<QWidget*> windows = windowsNamed(id);
            return windows.size() == 1 && windows.first()->isVisible();
        })) << c.id;
        debug->actionButton(c.button)->click();  // a second press brings the same window forward
        // Lets pending events run, so that a second window opened with a delay would be seen by
        // the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(windowsNamed(id).size(), 1) << c.id;
        // These windows are not children of the panel, so they are deleted here and do not leak
        // into later tests.
        qDeleteAll(windowsNamed(id));
    }
}

}  // namespace

#include "Views/DebugWindow/CatSpriteDebugWindow.h"
#include "Views/DebugWindow/DeveloperWindowScenes.h"

namespace {

// The pace is the base interval divided by the speed: 0.12 / 0.5 = 0.24.
TEST(CatSpriteDebugWindow, PaceSpeedTextsAndFrames) {
    EXPECT_DOUBLE_EQ(CatSpriteDebugWindow::frameInterval(0.12, 0.5), 0.24);
    // 0.016 / 2.0 would be 0.008, but the result is 0.04, so a lower limit keeps very fast
    // animations in check.
    EXPECT_DOUBLE_EQ(CatSpriteDebugWindow::frameInterval(0.016, 2.0), 0.04);
    // A speed of zero is replaced by the smallest normal positive double, which avoids a division
    // by zero and gives a huge but finite interval.
    EXPECT_DOUBLE_EQ(CatSpriteDebugWindow::frameInterval(0.2, 0), 0.2 / std::numeric_limits<double>::min());
    // The same texts whatever the process's number format.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // The second locale writes a decimal comma, which would show up in texts such as "0.5x" if the
    // formatting followed the process.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (!std::setlocale(LC_NUMERIC, locale)) {
            // A missing locale is a failure here, not a skip as in the colour table tests, and the
            // loop goes on with the next one.
            ADD_FAILURE() << locale << " is not installed";
            continue;
        }
        // The texts have at most two significant digits, which is why 0.75 is shown in full while
        // 1.25 becomes "1.2x" and 1.75 becomes "1.8x".
        const char* texts[] = {"0.5x", "0.75x", "1x", "1.2x", "1.5x", "1.8x", "2x"};
        // Multiples of 0.25 are exact in binary, so the seven speeds from 0.5 to 2 carry no
        // rounding error into the texts.
        for (int step = 0; step <= 6; ++step) {
            EXPECT_EQ(CatSpriteDebugWindow::speedText(0.5 + step * 0.25), QString::fromLatin1(texts[step])) << locale;
        }
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
    // The clock picks the frame: whole intervals since the reference date, modulo the count.
    EXPECT_EQ(CatSpriteDebugWindow::frameIndex(0.0, 0.25, 4), 0);
    // 0.99 / 0.25 = 3.96, and only whole intervals count, so this is still frame 3.
    EXPECT_EQ(CatSpriteDebugWindow::frameIndex(0.99, 0.25, 4), 3);
    // Exactly four intervals have passed, and 4 modulo 4 starts the cycle again.
    EXPECT_EQ(CatSpriteDebugWindow::frameIndex(1.0, 0.25, 4), 0);
    // A sheet without frames must give index 0 instead of a modulo by zero.
    EXPECT_EQ(CatSpriteDebugWindow::frameIndex(5.0, 0.25, 0), 0);
}

TEST(CatSpriteDebugWindow, ShowsEverySheetAndKeepsItsList) {
    // This scene gets no container, so it has to work without a store.
    std::unique_ptr<QWidget> window(DeveloperWindowScenes::make(QStringLiteral("cat-sprite-debug"), nullptr));
    auto* debug = qobject_cast<CatSpriteDebugWindow*>(window.get());
    ASSERT_NE(debug, nullptr);
    EXPECT_TRUE(debug->showsMissingResources());  // empty until shown
    // Loading is triggered by hand because the window is never shown in this test.
    debug->loadSpriteSheetIfNeeded();
    ASSERT_EQ(debug->spriteSheets().size(), 4);
    EXPECT_FALSE(debug->showsMissingResources());
    const CatSpriteSheet& first = debug->spriteSheets().first();
    EXPECT_TRUE(CatSpriteDebugWindow::sheetCaption(first).startsWith(
        QStringLiteral("PNG %1x%2 · 单帧 32x32").arg(first.pixelWidth).arg(first.pixelHeight)));
    // Scale and speed affect how the sheets are presented; changing them must neither drop nor
    // duplicate the loaded list.
    debug->setPreviewScale(5);
    debug->setSpeedMultiplier(1.25);
    EXPECT_EQ(debug->spriteSheets().size(), 4);
    // The cards are found by object name and must match the actions of all sheets added together.
    // Cards left behind by a rebuild after the two changes above would make this count too high.
    const QList<QWidget*> cards = debug->findChildren<QWidget*>(QStringLiteral("catSpriteActionCard"));
    qsizetype actions = 0;
    for (const CatSpriteSheet& sheet : debug->spriteSheets()) actions += sheet.actions.size();
    EXPECT_EQ(cards.size(), actions);
}

}  // namespace
