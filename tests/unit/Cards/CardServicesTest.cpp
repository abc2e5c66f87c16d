/*
 * Checks what surrounds a clip's content on its card: the application and file icons, drawn
 * symbols, shortened rich text, the context menu and the monitor that reports clicks. Most tests
 * call a provider or resolver directly; the two footer tests hand a ClipCardView a snapshot made
 * by hand and read back the icon it chose. Tests that send keys or clicks first wait until their
 * main window is exposed. Rich text payloads sit in a cache shared by the whole process, so entry
 * counts are compared with a value read just before, not with zero.
 */
#include "Models/ClipRecordSource.h"
#include "Utils/Images/AppIconProvider.h"
#include "Utils/Images/FileIconProvider.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/Panel/CardMouseDownMonitor.h"
#include "Views/Cards/ClipCardView.h"
#include "Views/Cards/CardContextMenu.h"
#include "Views/Cards/RichTextCardPayloadResolver.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each call makes a new random id. The id is part of the payload cache key, so two clips with the
// same text do not share an entry. Passing std::nullopt as the format gives a clip that the
// resolver turns away.
ClipRecord richClip(const QString& richText, std::optional<RichTextFormat> format = RichTextFormat::rtf,
                    std::optional<QString> source = std::nullopt) {
    ClipRecord record;
    record.id = QUuid::createUuid();
    record.type = ClipRecordType::richText;
    record.richText = richText;
    record.richTextFormat = format;
    record.sourceAppId = source;
    return record;
}

// Format_ARGB32 takes four bytes a pixel, so a size of 8 makes an image of 8 * 8 * 4 = 256 bytes,
// the cost the icon cache test expects.
QImage solidImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

}  // namespace

// The lookup and the clock are both passed in, so the test can count real lookups and let a minute
// go by without waiting for it.
TEST(AppIconProvider, MissesAreRememberedForAMinute) {
    QDateTime now = QDateTime::currentDateTimeUtc();
    int lookups = 0;
    AppIconProvider provider(
        [&](const QString& id) {
            ++lookups;
            return id == u"known" ? solidImage(8) : QImage();
        },
        [&] { return now; });
    // An empty identifier is answered before the lookup runs, and it leaves no entry among the
    // remembered misses.
    EXPECT_TRUE(provider.iconFor(QString()).isNull());
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(provider.missingIconCache().count(), 0);

    EXPECT_TRUE(provider.iconFor(QStringLiteral("gone")).isNull());
    now = now.addSecs(10);
    EXPECT_TRUE(provider.iconFor(QStringLiteral("gone")).isNull());
    EXPECT_EQ(lookups, 1);
    // This is 10 + 51 = 61 seconds after the first miss, just past the minute it was remembered
    // for, so the lookup runs a second time.
    now = now.addSecs(51);
    EXPECT_TRUE(provider.iconFor(QStringLiteral("gone")).isNull());
    EXPECT_EQ(lookups, 2);
    // The entry holds the time at which the miss expires. It counts from the latest lookup, so a
    // repeated miss starts a new minute.
    EXPECT_EQ(*provider.missingIconCache().object(QStringLiteral("gone")), now.addSecs(60));

    // Copies of a QImage that share their pixels have the same cacheKey, so equal keys mean the
    // second call got the cached image. The lookup count agrees: two for "gone" and one for
    // "known".
    const QImage first = provider.iconFor(QStringLiteral("known"));
    EXPECT_EQ(provider.iconFor(QStringLiteral("known")).cacheKey(), first.cacheKey());
    EXPECT_EQ(lookups, 3);
    EXPECT_EQ(provider.cache().totalCost(), 8 * 8 * 4);
}

// A non-null image could still be fully transparent, so the test also wants something drawn at the
// centre.
TEST(AppIconProvider, ClipsFromOtherDevicesHaveOurOwnIcon) {
    AppIconProvider provider;
    const QImage icon = provider.iconFor(QString::fromLatin1(AppIconProvider::syncedClipboardAppId));
    EXPECT_FALSE(icon.isNull());
    EXPECT_GT(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 0);
}

// Sample texts, saved conversions and picked colours are stored under Pelu's
// own identifier: their cards show Pelu's icon, not the "?" of an unknown
// application (no desktop entry carries that identifier).
TEST(AppIconProvider, PelusOwnClipsShowPelusIcon) {
    const QString own = ClipRecordSource::pelu().appId;
    const QImage expected = AppIconProvider::ownIcon();
    ASSERT_FALSE(expected.isNull());
    const QImage icon = AppIconProvider().iconFor(own);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon, expected);
    EXPECT_NE(icon, AppIconProvider::otherDeviceIcon());

    // The same icon must come out at the footer, which gets only the identifier in the bottom
    // snapshot and finds the image itself. The fallback flag must stay off, or the card would be
    // treating its own application as unknown.
    ClipCardView card;
    auto snapshot = std::make_shared<ClipCardSnapshot>();
    snapshot->fingerprint.cacheKey = QStringLiteral("own-clip");
    snapshot->content = CardContentSnapshot{CardContentSnapshot::Text{QStringLiteral("#0000FF"), false}};
    snapshot->bottom = CardBottomSnapshot{own, QStringLiteral("Color"), QDateTime::currentDateTimeUtc(),
                                                std::nullopt};
    card.configure(snapshot, false);
    EXPECT_FALSE(card.footerView().showsFallbackIcon());
    EXPECT_EQ(card.footerView().icon(), expected);
}

// A clip from a program that is not installed here (among them the samples of
// a store seeded before, named after another platform's programs), or from
// no known program, shows the generic application icon, never a question mark.
TEST(AppIconProvider, ClipsFromProgramsNotInstalledShowTheGenericIcon) {
    const QImage generic = AppIconProvider::genericIcon();
    ASSERT_FALSE(generic.isNull());
    // An opaque grey square holding a white window.
    EXPECT_EQ(qAlpha(generic.pixel(generic.width() / 2, generic.height() / 10)), 255);
    // One tenth down the middle column is still the square's border, while two thirds across and
    // down lies inside the window. The two samples together tell the drawing from a plain filled
    // square.
    EXPECT_EQ(QColor(generic.pixel(generic.width() * 2 / 3, generic.height() * 2 / 3)), QColor(Qt::white));
    // Two identifiers of programs that are not here, a word that is no identifier, an empty string
    // and no value at all. All five must end at the same icon, so the footer may not treat an
    // empty source differently from a missing one.
    const std::optional<QString> sources[] = {QStringLiteral("com.apple.Safari"), QStringLiteral("com.apple.TextEdit"),
                                              QStringLiteral("Unknown"), QString(), std::nullopt};
    for (const std::optional<QString>& source : sources) {
        ClipCardView card;
        auto snapshot = std::make_shared<ClipCardSnapshot>();
        snapshot->fingerprint.cacheKey = QStringLiteral("clip-") + source.value_or(QStringLiteral("none"));
        snapshot->content = CardContentSnapshot{CardContentSnapshot::Text{QStringLiteral("words"), false}};
        snapshot->bottom = CardBottomSnapshot{source, QStringLiteral("Text"), QDateTime::currentDateTimeUtc(),
                                              std::nullopt};
        card.configure(snapshot, false);
        EXPECT_TRUE(card.footerView().showsFallbackIcon()) << qPrintable(source.value_or("none"));
        EXPECT_EQ(card.footerView().icon(), generic) << qPrintable(source.value_or("none"));
    }
}

TEST(FileIconProvider, KeysAndSizes) {
    EXPECT_EQ(FileIconProvider::cacheKey(QStringLiteral("/tmp/a/../b.txt"), 72.9), QStringLiteral("/tmp/b.txt#72"));
    EXPECT_EQ(FileIconProvider::cacheKey(QStringLiteral("/tmp/b.txt"), 72.0),
              FileIconProvider::cacheKey(QStringLiteral("/tmp//b.txt"), 72.5));
    // NaN has no whole part to put in the key; the call must still return.
    EXPECT_NO_THROW(FileIconProvider::cacheKey(QStringLiteral("/x"), qQNaN()));
    // No file exists at this path, yet an icon comes back. Its size is checked in
    // device-independent units, so the test holds on a scaled screen too.
    const QImage icon = FileIconProvider::fileManagerIcon(QStringLiteral("/no/such/report.pdf"), 72);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(72, 72));
    // The entry keeps the size of the call that made it.
    EXPECT_EQ(FileIconProvider::fileManagerIcon(QStringLiteral("/no/such/report.pdf"), 72.9).cacheKey(), icon.cacheKey());
    EXPECT_FALSE(FileIconProvider::fileManagerIcon(QStringLiteral("/tmp"), 24).isNull());
}

TEST(SymbolImages, NamedSymbolsAndFallback) {
    for (const char* name : {"globe", "questionmark.circle", "video", "document.on.clipboard", "text.justify.left",
                             "document.on.document", "trash", "circle.hexagonpath", "checkmark", "plus"}) {
        EXPECT_TRUE(SymbolImages::contains(QString::fromLatin1(name))) << name;
    }
    // Only contains() tells that a name is unknown: image() answers such a name with a fallback
    // picture, never with a null image.
    EXPECT_FALSE(SymbolImages::contains(QStringLiteral("no.such.symbol")));
    EXPECT_FALSE(SymbolImages::image(QStringLiteral("no.such.symbol"), 16).isNull());
    const QImage tinted = SymbolImages::image(QStringLiteral("checkmark"), 24, QColor(Qt::blue));
    bool blue = false;
    // Pixels at the edge of a stroke may be partly transparent, so one opaque pixel of the exact
    // tint is enough, and both loops stop at the first.
    for (int y = 0; y < tinted.height() && !blue; ++y)
        for (int x = 0; x < tinted.width() && !blue; ++x)
            blue = qAlpha(tinted.pixel(x, y)) == 255 && qBlue(tinted.pixel(x, y)) == 255 && qRed(tinted.pixel(x, y)) == 0;
    EXPECT_TRUE(blue);
}

TEST(RichTextCardPayload, LinesBackgroundAndScheme) {
    // 20 lines: the first 15, without the break that ends line 15.
    QString body;
    // Every line ends with \par, so the source has 20 breaks. Keeping 15 lines leaves the 14
    // breaks between them.
    for (int i = 1; i <= 20; ++i) body += QStringLiteral("line %1\\par ").arg(i);
    auto payload = RichTextCardPayloadResolver::payload(richClip("{\\rtf1\\ansi " + body + "}"));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->attributedString.text().count(u'\n'), 14);
    EXPECT_TRUE(payload->attributedString.text().endsWith(QStringLiteral("line 15")));
    // No colour at all: adaptive text, no background, no scheme.
    EXPECT_TRUE(payload->usesAdaptiveDefaultForegroundColor);
    EXPECT_FALSE(payload->backgroundColor);
    EXPECT_FALSE(payload->internalColorScheme);
    EXPECT_TRUE(payload->attributedString.runs().first().format.boolProperty(
        RichTextAttributedString::adaptiveForegroundProperty));

    // endIndex gives the position where the kept text stops, and "\r\n" counts as one break. The
    // text here is six characters and three lines: a limit of 15 keeps all 6, and a limit of 2
    // stops at 4, before the lone "\r" that ends "b".
    EXPECT_EQ(RichTextCardPayloadResolver::endIndex(15, QStringLiteral("a\r\nb\rc")), 6);
    EXPECT_EQ(RichTextCardPayloadResolver::endIndex(2, QStringLiteral("a\r\nb\rc")), 4);
    EXPECT_EQ(RichTextCardPayloadResolver::endIndex(1, QStringLiteral("a\r\nb")), 1);
    // Fourteen "x\n" and a final "x" make 15 lines in 29 characters. A break added after them does
    // not move the end, because the break that closes the last allowed line is dropped.
    QString fifteen = QStringLiteral("x\n").repeated(14) + u'x';
    EXPECT_EQ(RichTextCardPayloadResolver::endIndex(15, fifteen), fifteen.size());
    EXPECT_EQ(RichTextCardPayloadResolver::endIndex(15, fifteen + u'\n'), fifteen.size());

    // White text: the dark readability grey and the dark scheme.
    payload = RichTextCardPayloadResolver::payload(
        richClip("{\\rtf1\\ansi{\\colortbl;\\red255\\green255\\blue255;}\\cf1 white}"));
    ASSERT_TRUE(payload && payload->backgroundColor);
    EXPECT_EQ(payload->internalColorScheme, ColorScheme::dark);
    // A dark page of the document's own: the light scheme; a light page: none.
    ClipRecordRichTextResolvedStyle page{QColor(20, 20, 60), false, true, false};
    EXPECT_EQ(RichTextCardPayloadResolver::internalColorScheme(page), ColorScheme::light);
    page.backgroundColor = QColor(250, 250, 200);
    EXPECT_FALSE(RichTextCardPayloadResolver::internalColorScheme(page));
    // The first flag is true here and false for the page above. With it a near-white background
    // still yields the light scheme, whereas the document's own light page yields none.
    ClipRecordRichTextResolvedStyle light{QColor::fromRgbF(0.97f, 0.97f, 0.97f), true, true, false};
    EXPECT_EQ(RichTextCardPayloadResolver::internalColorScheme(light), ColorScheme::light);
}

TEST(RichTextCardPayload, CacheKeysAndRejectedText) {
    // Without a format there is neither a payload nor a key, so such a clip cannot take up a cache
    // entry.
    EXPECT_FALSE(RichTextCardPayloadResolver::payload(richClip("{\\rtf1 x}", std::nullopt)));
    EXPECT_FALSE(RichTextCardPayloadResolver::cacheKey(richClip("{\\rtf1 x}", std::nullopt)));

    // A failed conversion is remembered as well: the rejected clip is resolved twice but adds a
    // single entry, so bad text is not parsed again each time its card is drawn.
    const qsizetype before = RichTextCardPayloadResolver::cachedEntryCount();
    const ClipRecord rejected = richClip(QStringLiteral("not rtf at all"));
    EXPECT_FALSE(RichTextCardPayloadResolver::payload(rejected));
    EXPECT_FALSE(RichTextCardPayloadResolver::payload(rejected));
    EXPECT_EQ(RichTextCardPayloadResolver::cachedEntryCount(), before + 1);

    // The key joins id, format, source, length, and the first and last 96 characters, each sample
    // led by its own length. Of these 200 characters the eight in the middle, 96 to 103, do not
    // appear in the key.
    const QString text = QString(100, u'a') + QString(100, u'b');
    const ClipRecord record = richClip(text, RichTextFormat::html, QStringLiteral("com.apple.Terminal"));
    const QString id = record.id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(*RichTextCardPayloadResolver::cacheKey(record),
              id + "|html|com.apple.Terminal|200|96:" + QString(96, u'a') + "|96:" + QString(96, u'b'));
    // Sections from 3 on leave out the id, format and source. The text is shorter than 96
    // characters, so both samples are the whole of it.
    EXPECT_EQ(RichTextCardPayloadResolver::cacheKey(richClip("ab"))->section(u'|', 3),
              QStringLiteral("2|2:ab|2:ab"));
    // Same text, another clip: another key.
    EXPECT_NE(RichTextCardPayloadResolver::cacheKey(richClip("ab")), RichTextCardPayloadResolver::cacheKey(richClip("ab")));

    // A monospaced source gets the fixed font.
    const auto mono = RichTextCardPayloadResolver::payload(
        richClip("<p>code</p>", RichTextFormat::html, QStringLiteral("debian-xterm")));
    // The markup is the same and only the source is left out, so a difference in font can come
    // from nothing but the source identifier.
    const auto prose = RichTextCardPayloadResolver::payload(richClip("<p>code</p>", RichTextFormat::html));
    ASSERT_TRUE(mono && prose);
    EXPECT_TRUE(mono->attributedString.runs().first().format.fontFixedPitch());
    EXPECT_FALSE(prose->attributedString.runs().first().format.fontFixedPitch());
}

TEST(CardContextMenu, ItemsAndSpaces) {
    ClipRecord record;
    record.id = QUuid::createUuid();
    record.type = ClipRecordType::image;
    const ClipSpace work(QUuid::createUuid(), QStringLiteral("Work"), QStringLiteral("💼"), IconType::emoji, 1000);
    const ClipSpace home(QUuid::createUuid(), QStringLiteral("Home"), QStringLiteral("🏠"), IconType::emoji, 2000);
    record.space = home.id;
    QStringList calls;
    CardContextMenu::Actions actions;
    actions.paste = [&] { calls << "paste"; };
    actions.onDelete = [&] { calls << "delete"; };
    // Any identifier other than home's is written down as "work", which is enough with two spaces.
    actions.moveToSpace = [&](const QUuid& id) { calls << (id == home.id ? "home" : "work"); };
    actions.createSpaceAndMove = [&] { calls << "new"; };
    // The caller owns the menu that build returns. The callbacks hold references to locals
    // declared earlier, which outlive the menu because locals are destroyed in reverse order.
    std::unique_ptr<QMenu> menu(CardContextMenu::build(record, {work, home}, actions));
    const auto items = menu->actions();
    // QMenu::actions() counts separators too, so the positions below include them: Paste at 0, a
    // separator at 3, Delete at 4 and the spaces submenu at 6.
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Paste"));
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_FALSE(items[1]->isEnabled());  // an image has no plain text
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_EQ(items[4]->text(), QStringLiteral("Delete"));
    QMenu* spaces = items[6]->menu();
    ASSERT_TRUE(spaces);
    const auto spaceItems = spaces->actions();
    ASSERT_EQ(spaceItems.size(), 4);
    EXPECT_EQ(spaceItems[0]->text(), QStringLiteral("💼 Work"));
    EXPECT_TRUE(spaceItems[0]->icon().isNull());
    EXPECT_FALSE(spaceItems[1]->icon().isNull());  // the clip's own space is checked
    EXPECT_EQ(spaceItems[3]->text(), QStringLiteral("New Space"));
    // trigger() runs an action without showing the menu, so this part checks only which callback
    // each item is tied to. Choosing the space the clip is already in still calls moveToSpace.
    items[0]->trigger();
    items[4]->trigger();
    spaceItems[1]->trigger();
    spaceItems[3]->trigger();
    EXPECT_EQ(calls, (QStringList{"paste", "delete", "home", "new"}));

    record.type = ClipRecordType::text;
    record.text = QStringLiteral("t");
    // The menu can be built with no spaces and no callbacks set, as long as nothing is triggered.
    std::unique_ptr<QMenu> textMenu(CardContextMenu::build(record, {}, {}));
    EXPECT_TRUE(textMenu->actions()[1]->isEnabled());
}

// Qt shows a menu item's shortcut but runs none from an open context menu:
// every key the menu shows must still do what it says there.
TEST(CardContextMenu, TheKeysItShowsWorkWhileItIsOpen) {
    // These are positions in menu->actions(), used below to highlight an item, so they must follow
    // the order in which build adds the items.
    enum Item { none = -1, paste = 0, plain = 1, copy = 2 };
    struct Case {
        const char* what;
        ClipRecordType type;
        Item highlighted;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList chosen;  // empty: nothing happens and the menu stays open
    };
    // Keypad Enter arrives as another key with a modifier of its own, and must act like Return.
    // Bare Return belongs to the highlighted item if there is one, but Control+Return goes to
    // plain text whatever is highlighted. On an image that item is disabled, and the key must then
    // do nothing rather than fall through to Copy.
    const Case cases[] = {
        {"Return pastes", ClipRecordType::text, none, Qt::Key_Return, Qt::NoModifier, {"paste"}},
        {"keypad Enter pastes", ClipRecordType::text, none, Qt::Key_Enter, Qt::KeypadModifier, {"paste"}},
        {"Control+Return pastes plain text", ClipRecordType::text, none, Qt::Key_Return, Qt::ControlModifier, {"plain"}},
        {"Control+keypad Enter pastes plain text", ClipRecordType::text, none, Qt::Key_Enter,
         Qt::ControlModifier | Qt::KeypadModifier, {"plain"}},
        {"Control+Return over Copy still pastes plain text", ClipRecordType::text, copy, Qt::Key_Return,
         Qt::ControlModifier, {"plain"}},
        {"Return over Copy chooses Copy", ClipRecordType::text, copy, Qt::Key_Return, Qt::NoModifier, {"copy"}},
        {"Backspace deletes", ClipRecordType::text, none, Qt::Key_Backspace, Qt::NoModifier, {"delete"}},
        {"Control+Return on an image does nothing", ClipRecordType::image, none, Qt::Key_Return, Qt::ControlModifier, {}},
        {"Control+Return on an image over Copy does nothing", ClipRecordType::image, copy, Qt::Key_Return,
         Qt::ControlModifier, {}},
        {"Shift+Return is no shown key", ClipRecordType::text, none, Qt::Key_Return, Qt::ShiftModifier, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipRecord record;
        record.id = QUuid::createUuid();
        record.type = c.type;
        // The text is what enables the plain text item; an image clip is left without any.
        if (c.type == ClipRecordType::text) {
            record.text = QStringLiteral("words");
        }
        QStringList calls;
        CardContextMenu::Actions actions;
        actions.paste = [&] { calls << "paste"; };
        actions.pasteAsPlainText = [&] { calls << "plain"; };
        actions.copy = [&] { calls << "copy"; };
        actions.onDelete = [&] { calls << "delete"; };
        std::unique_ptr<QMenu> menu(CardContextMenu::build(record, {}, actions));
        // popup() shows the menu and returns at once, whereas exec() would block here until the
        // menu closed and no key could be sent.
        menu->popup(QPoint(100, 100));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
        if (c.highlighted != none) {
            menu->setActiveAction(menu->actions().at(c.highlighted));
        }
        QTest::keyClick(menu.get(), c.key, c.modifiers);
        EXPECT_EQ(calls, c.chosen);
        EXPECT_EQ(menu->isVisible(), c.chosen.isEmpty());
        // The cases that choose nothing leave their menu open, so it is closed before the next one
        // appears.
        menu->close();
    }

    // From the open spaces submenu alike: the item runs and both menus close.
    ClipRecord record;
    record.id = QUuid::createUuid();
    record.type = ClipRecordType::text;
    record.text = QStringLiteral("words");
    QStringList calls;
    CardContextMenu::Actions actions;
    actions.pasteAsPlainText = [&] { calls << "plain"; };
    const ClipSpace work(QUuid::createUuid(), QStringLiteral("Work"), QStringLiteral("💼"), IconType::emoji, 1000);
    std::unique_ptr<QMenu> menu(CardContextMenu::build(record, {work}, actions));
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    // The submenu is the last action. It is opened by hand and receives the key itself, though the
    // key belongs to an item of its parent, so the handling must reach up from the submenu.
    QMenu* spaces = menu->actions().last()->menu();
    spaces->popup(QPoint(300, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(spaces));
    QTest::keyClick(spaces, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(calls, QStringList{"plain"});
    EXPECT_FALSE(spaces->isVisible());
    EXPECT_FALSE(menu->isVisible());
}

TEST(CardMouseDownMonitor, ReportsClicksInsideAndLetsThemThrough) {
    QWidget window;
    window.resize(300, 200);
    auto* button = new QPushButton(&window);
    button->setGeometry(0, 0, 100, 100);
    int buttonClicks = 0;
    QObject::connect(button, &QPushButton::pressed, [&] { ++buttonClicks; });
    auto* outside = new QWidget(&window);
    outside->setGeometry(150, 0, 100, 100);

    QList<int> leftCounts;
    int rightClicks = 0;
    CardMouseDownMonitor monitor([&](int count) { leftCounts << count; }, [&] { ++rightClicks; });
    // The view covers exactly the button's area and leaves "outside" uncovered. The clicks below
    // are sent to the button, not to the view, so the monitor has to notice them without being
    // their target.
    auto* view = monitor.makeView(&window);
    view->setGeometry(0, 0, 100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A double click also sends ordinary presses, so the number of reports is not fixed. Only a
    // minimum, the first count and the last count are checked.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_GE(buttonClicks, 1);  // the click still reaches the button
    ASSERT_GE(leftCounts.size(), 2);
    EXPECT_EQ(leftCounts.first(), 1);
    EXPECT_EQ(leftCounts.last(), 2);
    EXPECT_EQ(rightClicks, 1);

    // Neither a click beside the view nor one over its area while it is hidden may add a report.
    const qsizetype before = leftCounts.size();
    QTest::mouseClick(outside, Qt::LeftButton, {}, QPoint(50, 50));
    view->hide();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(leftCounts.size(), before);

    // The point (50, 50) lies inside the view's rectangle when taken in local coordinates, and the
    // view is visible again, so only the difference in window can keep this click out.
    QWidget other;
    other.resize(100, 100);
    other.show();
    view->show();
    QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(leftCounts.size(), before);

    // 99 is no count a click would give; it marks that the replaced callback ran and not the first
    // one.
    monitor.update([&](int) { leftCounts << 99; }, [] {});
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(leftCounts.last(), 99);
    // After dismantling, one more click on the button must leave the single 99 from before as the
    // only one.
    monitor.dismantle();
    EXPECT_FALSE(monitor.isInstalled());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(leftCounts.count(99), 1);
}
