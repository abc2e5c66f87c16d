/*
 * Drives the actions panel, which offers conversions of one clip, with simulated keys and clicks,
 * and then the manager that opens and closes it. A test builds a fixture, sends input, lets the
 * event loop turn and reads the selection, the preview and the recorded callbacks. Typing filters
 * the list, the selected row feeds the preview, and a submission ends in the paste or the save
 * callback. That callback comes in a later turn of the loop, so a test must settle before it
 * looks. Focus and interface language are shared by the process, so tests that change the language
 * put it back.
 */
#include "ColorTestSupport.h"

#include "Views/Shell/ActionsPanelManager.h"
#include "Services/ClipRecordActionResolver.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Localization/L10nQtTranslator.h"
#include "States/AppState.h"
#include "Views/Actions/ActionFooterButton.h"
#include "Views/Actions/ActionResultList.h"
#include "Views/Actions/ActionsPanelPopover.h"
#include "Views/Actions/ActionsPanelView.h"
#include "Views/Actions/TextPreviewCard.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Sets just the id, type and text. The id is new with each call, so two clips of the same text
// still count as different clips.
ClipRecord textClip(const QString &text)
{
    ClipRecord record;
    record.id = QUuid::createUuid();
    record.type = ClipRecordType::text;
    record.text = text;
    return record;
}

// One shown panel with recording callbacks.
struct PanelFixture {
    // The callbacks hold this, and view is built before closes, pasted and saved, so they may run
    // only once those members exist, and the fixture must stay where it was built.
    explicit PanelFixture(const ClipRecord &clip)
        : view(std::make_unique<ActionsPanelView>(
              clip, [this] { ++closes; }, [this](const ClipRecordAction &a) { pasted << a; },
              [this](const ClipRecordAction &a) { saved << a; }))
    {
        view->setKeyHandlingEnabled(true);
        view->show();
        // Qt reports a focus widget only while one of its windows is active. Without this, key()
        // would find none and setFocus would have no visible effect.
        QApplication::setActiveWindow(view.get());
        view->searchField()->setFocus();
        QCoreApplication::processEvents();
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sends the key to whatever has the focus, as a real key press would go, and falls back to
        // the search field if nothing has it.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : view->searchField();
        QTest::keyClick(target, key, modifiers);
    }

    void settle()
    {
        // A submission is queued rather than run inside the event that caused it, and what runs in
        // one turn may queue more work, so a few turns are given.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QString selectedId() const
    {
        // An empty string stands for no selected action, which lets tests compare ids without
        // unpacking the optional.
        const auto action = view->selectedAction();
        return action ? action->id : QString();
    }

    int scrollOffset() const { return view->actionScrollArea()->verticalScrollBar()->value(); }

    std::unique_ptr<ActionsPanelView> view;
    int closes = 0;
    QList<ClipRecordAction> pasted;
    QList<ClipRecordAction> saved;
};

TEST(ActionsPanel, TypingFiltersSelectsFirstAndScrollsToTop)
{
    PanelFixture panel(textClip(QStringLiteral("#336699")));
    // A text that reads as a colour gets 24 conversions; the plain word in the next test gets 14.
    EXPECT_EQ(panel.view->actions().size(), 24);
    // Moves the selection and the scroll position away from zero, so that the reset by typing can
    // be seen at all.
    for (int i = 0; i < 12; ++i)
        panel.key(Qt::Key_Down);
    EXPECT_EQ(panel.view->selectedIndex(), 12);
    EXPECT_GT(panel.scrollOffset(), 0);

    QTest::keyClicks(panel.view->searchField(), QStringLiteral("snake"));
    panel.settle();
    EXPECT_EQ(panel.view->query(), QStringLiteral("snake"));
    EXPECT_EQ(panel.view->selectedIndex(), 0);
    EXPECT_EQ(panel.selectedId(), QStringLiteral("text.snake_case"));
    EXPECT_EQ(panel.scrollOffset(), 0);
    // The snake case conversion drops the leading # of the clip's text.
    EXPECT_EQ(panel.view->previewCard()->displayedText(), QStringLiteral("336699"));
    EXPECT_EQ(panel.view->previewCard()->title(), QStringLiteral("RESULT"));
}

// With 14 conversions the last index is 13. Thirteen of the 30 presses reach it and the other 17
// change nothing, so the selection does not wrap round to the top.
TEST(ActionsPanel, SelectionStopsAtBothEnds)
{
    PanelFixture panel(textClip(QStringLiteral("hello")));
    panel.key(Qt::Key_Up);
    EXPECT_EQ(panel.view->selectedIndex(), 0);
    for (int i = 0; i < 30; ++i)
        panel.key(Qt::Key_Down);
    EXPECT_EQ(panel.view->selectedIndex(), 13);
    EXPECT_EQ(panel.selectedId(), QStringLiteral("text.url_decode"));
    // The keys never reached the search field.
    EXPECT_EQ(panel.view->query(), QString());
}

TEST(ActionsPanel, ScrollsOneRowPitchAtATime)
{
    PanelFixture panel(textClip(QStringLiteral("#336699")));
    ASSERT_EQ(panel.view->actionScrollArea()->viewport()->height(), 336);
    // Row i starts at 8 + 38 i and is 36 high. The last of 24 rows therefore ends at 8 + 23 * 38 +
    // 36 = 918, and 8 more below it make 926, which is 24 * 38 + 14.
    EXPECT_EQ(panel.view->actionList()->height(), 24 * 38 + 14);

    // The row's end at 348 lies only 12 beyond the 336 in view, yet the list moves by a whole
    // pitch of 38.
    panel.view->selectRow(8); // spans 312 to 348
    EXPECT_EQ(panel.scrollOffset(), 38);
    // Row 3 spans 122 to 158, inside the visible 38 to 374, so nothing moves.
    panel.view->selectRow(3);
    EXPECT_EQ(panel.scrollOffset(), 38);
    panel.view->selectRow(0); // top 8 lies above 38
    EXPECT_EQ(panel.scrollOffset(), 0);

    // Jumping far moves one pitch only.
    panel.view->selectRow(20);
    EXPECT_EQ(panel.scrollOffset(), 38);
}

TEST(ActionsPanel, FailedConversionShowsItsErrorAndCannotBeSubmitted)
{
    // A percent sign must be followed by two hex digits; here the text ends after it, so decoding
    // fails.
    PanelFixture panel(textClip(QStringLiteral("100%")));
    QTest::keyClicks(panel.view->searchField(), QStringLiteral("url decode"));
    panel.settle();
    ASSERT_EQ(panel.selectedId(), QStringLiteral("text.url_decode"));
    EXPECT_TRUE(panel.view->previewCard()->isShowingError());
    EXPECT_EQ(panel.view->previewCard()->displayedText(), QStringLiteral("Invalid percent-encoded text"));
    EXPECT_FALSE(panel.view->saveAndPasteButton()->isEnabled());
    EXPECT_FALSE(panel.view->pasteButton()->isEnabled());

    // Both ways of submitting are tried, the key and the button, since the key does not pass
    // through the disabled button.
    panel.key(Qt::Key_Return);
    QTest::mouseClick(panel.view->pasteButton(), Qt::LeftButton);
    panel.settle();
    EXPECT_TRUE(panel.pasted.isEmpty());
    EXPECT_TRUE(panel.saved.isEmpty());
    // A refused attempt must not use up the panel's one submission.
    EXPECT_FALSE(panel.view->hasSubmittedAction());
}

// The first submission closes the way for later ones, whichever key or button they come from.
// Without that, a double press would paste twice.
TEST(ActionsPanel, SubmitsExactlyOnce)
{
    PanelFixture panel(textClip(QStringLiteral("hello")));
    // Uppercase is row 0 and lowercase row 1, so one step down decides the id expected below.
    panel.key(Qt::Key_Down);
    panel.key(Qt::Key_Return);
    panel.key(Qt::Key_Return);
    QTest::mouseClick(panel.view->pasteButton(), Qt::LeftButton);
    // The save button is tried too, because it ends in the other callback and must be held back by
    // the same rule.
    QTest::mouseClick(panel.view->saveAndPasteButton(), Qt::LeftButton);
    // Handed over one turn later, not inside the key press.
    EXPECT_TRUE(panel.pasted.isEmpty());
    panel.settle();
    ASSERT_EQ(panel.pasted.size(), 1);
    EXPECT_EQ(panel.pasted[0].id, QStringLiteral("text.lowercase"));
    EXPECT_EQ(panel.pasted[0].output, QStringLiteral("hello"));
    EXPECT_TRUE(panel.saved.isEmpty());
}

TEST(ActionsPanel, ButtonsAndKeysChooseTheCallback)
{
    {
        // Each block builds a fresh panel, since a panel accepts a single submission. The output
        // is that of row 0, uppercase.
        PanelFixture panel(textClip(QStringLiteral("hello")));
        QTest::mouseClick(panel.view->saveAndPasteButton(), Qt::LeftButton);
        panel.settle();
        ASSERT_EQ(panel.saved.size(), 1);
        EXPECT_EQ(panel.saved[0].output, QStringLiteral("HELLO"));
        EXPECT_TRUE(panel.pasted.isEmpty());
    }
    {
        PanelFixture panel(textClip(QStringLiteral("hello")));
        QTest::mouseClick(panel.view->pasteButton(), Qt::LeftButton);
        panel.settle();
        EXPECT_EQ(panel.pasted.size(), 1);
        EXPECT_TRUE(panel.saved.isEmpty());
    }
    {
        PanelFixture panel(textClip(QStringLiteral("hello")));
        // Ctrl turns Return into save and paste, the same as the first button.
        panel.key(Qt::Key_Return, Qt::ControlModifier);
        panel.settle();
        EXPECT_EQ(panel.saved.size(), 1);
    }
    {
        PanelFixture panel(textClip(QStringLiteral("hello")));
        // Qt reports Enter on the number pad as a key of its own with KeypadModifier set. That
        // modifier must not keep it from pasting.
        panel.key(Qt::Key_Enter, Qt::KeypadModifier);
        panel.settle();
        EXPECT_EQ(panel.pasted.size(), 1);
    }
    {
        PanelFixture panel(textClip(QStringLiteral("hello")));
        // Shift is ignored: only Ctrl switches to saving.
        panel.key(Qt::Key_Return, Qt::ShiftModifier);
        panel.settle();
        EXPECT_EQ(panel.pasted.size(), 1);
    }
}

TEST(ActionsPanel, EscapeAsksToCloseWithoutClearingTheQuery)
{
    PanelFixture panel(textClip(QStringLiteral("hello")));
    QTest::keyClicks(panel.view->searchField(), QStringLiteral("up"));
    // The close callback runs within the key press, unlike a submission, so no settling is needed
    // before the count is read.
    panel.key(Qt::Key_Escape);
    EXPECT_EQ(panel.closes, 1);
    EXPECT_EQ(panel.view->query(), QStringLiteral("up"));
}

TEST(ActionsPanel, OtherKeysReachTheSearchField)
{
    PanelFixture panel(textClip(QStringLiteral("hello")));
    QTest::keyClicks(panel.view->searchField(), QStringLiteral("abc"));
    // Left puts the cursor between b and c, so Backspace removes b and leaves ac. Had the panel
    // swallowed either key, the query would be abc or ab.
    panel.key(Qt::Key_Left);
    panel.key(Qt::Key_Backspace);
    EXPECT_EQ(panel.view->query(), QStringLiteral("ac"));
    // Ctrl alone does not make a key the panel's own: select all still works in the field.
    panel.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(panel.view->searchField()->selectedText(), QStringLiteral("ac"));
}

TEST(ActionsPanel, DisabledMonitorPassesEveryKeyOn)
{
    PanelFixture panel(textClip(QStringLiteral("hello")));
    panel.view->setKeyHandlingEnabled(false);
    // A shortcut elsewhere in the application sees Escape again.
    QWidget other;
    // Application context makes the shortcut compete for Escape whichever widget has the focus.
    // With key handling off it gets the key.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), panel.view.get());
    escape->setContext(Qt::ApplicationShortcut);
    QSignalSpy escapes(escape, &QShortcut::activated);
    panel.key(Qt::Key_Down);
    panel.key(Qt::Key_Return);
    panel.key(Qt::Key_Escape);
    panel.settle();
    // None of the three keys had its panel effect: no move, no paste, no request to close.
    EXPECT_EQ(panel.view->selectedIndex(), 0);
    EXPECT_TRUE(panel.pasted.isEmpty());
    EXPECT_EQ(panel.closes, 0);
    EXPECT_EQ(escapes.count(), 1);

    // Enabled, the panel's own keys win over the application shortcut.
    panel.view->setKeyHandlingEnabled(true);
    // The count of the shortcut stays at 1 from before, which shows that Escape went to the panel
    // alone.
    panel.key(Qt::Key_Escape);
    EXPECT_EQ(panel.closes, 1);
    EXPECT_EQ(escapes.count(), 1);
}

TEST(ActionsPanel, NoConversionsShowsTheEmptyState)
{
    // An image clip without text gives the resolver nothing to convert.
    ClipRecord image;
    image.id = QUuid::createUuid();
    image.type = ClipRecordType::image;
    PanelFixture panel(image);
    EXPECT_TRUE(panel.view->actions().isEmpty());
    EXPECT_TRUE(panel.view->noResultsLabel()->isVisible());
    EXPECT_EQ(panel.view->noResultsLabel()->text(), QStringLiteral("No actions found"));
    EXPECT_EQ(panel.view->previewCard()->displayedText(), QString());
    EXPECT_FALSE(panel.view->pasteButton()->isEnabled());
    EXPECT_FALSE(panel.view->saveAndPasteButton()->isEnabled());
    panel.key(Qt::Key_Down);
    // Index 0 is also the value for an empty list, so it does not prove that a row is selected;
    // selectedAction tells the two apart.
    EXPECT_EQ(panel.view->selectedIndex(), 0);
}

// A text of megabytes: the panel opens at once, converts only the selected
// conversion, off the main thread, and previews the beginning of its result;
// pasting hands over all of it. An ordinary result shows whole.
TEST(ActionsPanel, ALongTextConvertsWhatIsSelectedAndPreviewsItsBeginning)
{
    // 11 characters repeated 300,000 times make 3.3 million.
    const QString text = QStringLiteral("Some Words ").repeated(300'000);
    PanelFixture panel(textClip(text));
    // Opening converts nothing itself (fourteen conversions laid out whole
    // took minutes before): the list offers the conversions unmade.
    ASSERT_EQ(panel.view->actions().size(), 14);
    for (const ClipRecordAction &action : panel.view->actions())
        EXPECT_TRUE(action.output.isEmpty()) << action.id.toStdString();
    // The conversion runs off the main thread and its time depends on the machine, hence the
    // generous limit. The wait must let events run, or the result could not reach the panel.
    ASSERT_TRUE(pelutest::waitUntil([&] { return !panel.view->isConverting(); }, std::chrono::seconds(60)));
    panel.settle();
    EXPECT_EQ(panel.selectedId(), QStringLiteral("text.uppercase"));
    TextPreviewCard *preview = panel.view->previewCard();
    EXPECT_TRUE(preview->isCut());
    // The preview holds the first 10,000 characters. Changing the case of these letters keeps the
    // length, so cutting before or after the conversion gives the same text.
    EXPECT_EQ(preview->displayedText(), text.left(10000).toUpper());
    EXPECT_TRUE(panel.view->pasteButton()->isEnabled());

    // Selecting another row starts a new conversion, and the result of the former row must not be
    // pasted in its place.
    panel.key(Qt::Key_Down);
    EXPECT_FALSE(panel.view->pasteButton()->isEnabled());  // until the selected one is converted
    ASSERT_TRUE(pelutest::waitUntil([&] { return !panel.view->isConverting(); }, std::chrono::seconds(60)));
    panel.settle();
    EXPECT_EQ(preview->displayedText(), text.left(10000).toLower());
    panel.key(Qt::Key_Return);
    ASSERT_TRUE(pelutest::waitUntil([&] { return !panel.pasted.isEmpty(); }));
    EXPECT_EQ(panel.pasted.first().id, QStringLiteral("text.lowercase"));
    // The output handed over is the full 3.3 million characters, not the part shown in the
    // preview.
    EXPECT_EQ(panel.pasted.first().output, text.toLower());

    // 11,000 characters, more than the 10,000 that a cut preview keeps, and still shown whole: the
    // preview length is not the limit at which cutting begins. No waiting is needed either, as the
    // result is there once the panel is open.
    PanelFixture ordinary(textClip(QStringLiteral("Some Words\n").repeated(1000)));
    EXPECT_FALSE(ordinary.view->isConverting());
    EXPECT_FALSE(ordinary.view->previewCard()->isCut());
    EXPECT_EQ(ordinary.view->previewCard()->displayedText(), QStringLiteral("SOME WORDS\n").repeated(1000));
}

TEST(ActionsPanel, ClicksSelectRowsAndKeepTheFocusInTheSearchField)
{
    PanelFixture panel(textClip(QStringLiteral("hello")));
    // y is 94, ten below the top of row 2, which spans 84 to 120.
    QTest::mouseClick(panel.view->actionList(), Qt::LeftButton, {}, QPoint(50, 8 + 2 * 38 + 10));
    panel.settle();
    EXPECT_EQ(panel.view->selectedIndex(), 2);
    // A click on a row selects it and leaves submitting to the keys and buttons.
    EXPECT_TRUE(panel.pasted.isEmpty());

    auto *previewText = panel.view->previewCard()->findChild<QScrollArea *>()->widget();
    // The preview text may take the focus for a moment, but the panel gives it back, so typing
    // goes on filtering.
    previewText->setFocus();
    panel.settle();
    EXPECT_EQ(QApplication::focusWidget(), panel.view->searchField());

    // Takes the focus away from the field first; otherwise the check after the click would hold
    // without the click doing anything.
    panel.view->setFocus();
    QTest::mouseClick(panel.view.get(), Qt::LeftButton, {}, QPoint(300, 420));
    panel.settle();
    EXPECT_EQ(QApplication::focusWidget(), panel.view->searchField());
}

TEST(ActionsPanel, TextsFollowTheInterfaceLanguage)
{
    PanelFixture panel(textClip(QStringLiteral("hello")));
    EXPECT_EQ(panel.view->pasteButton()->text(), QStringLiteral("Paste"));
    // Kept so that the last lines can restore it: the language is shared with the other tests in
    // the process.
    const QString previous = L10n::shared().language();
    L10n::shared().setLanguage(QStringLiteral("de"));
    // The panel was built before the change, so its texts must follow while it is open.
    EXPECT_EQ(panel.view->pasteButton()->text(), QStringLiteral("Einfügen"));
    EXPECT_EQ(panel.view->previewCard()->title(), QStringLiteral("ERGEBNIS"));
    // Conversion titles stay English.
    EXPECT_EQ(panel.view->actions().first().title, QStringLiteral("Convert to UPPERCASE"));
    L10n::shared().setLanguage(previous);
    EXPECT_EQ(panel.view->pasteButton()->text(), QStringLiteral("Paste"));
}

TEST(ActionsPanel, KeyCapsNameTheModifierInTheInterfaceLanguage)
{
    L10nQtTranslator qtTexts;  // Qt's own texts, as the application installs them
    // The modifier's name comes from Qt's own texts. Without the translator, Strg would not appear
    // for German.
    QCoreApplication::installTranslator(&qtTexts);
    PanelFixture panel(textClip(QStringLiteral("hello")));
    const QString previous = L10n::shared().language();
    L10n::shared().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(panel.view->saveAndPasteButton()->keyCaps(), (QStringList{QStringLiteral("Ctrl"), QStringLiteral("↵")}));
    L10n::shared().setLanguage(QStringLiteral("de"));
    EXPECT_EQ(panel.view->saveAndPasteButton()->keyCaps(), (QStringList{QStringLiteral("Strg"), QStringLiteral("↵")}));
    L10n::shared().setLanguage(previous);
    // Taken out before qtTexts goes out of scope, so the application does not keep it for later
    // tests.
    QCoreApplication::removeTranslator(&qtTexts);
}

// ---- The manager ----

struct ActionsManagerFixture {
    // The hooks record what the manager asks for instead of touching a clipboard or a store. Both
    // write to events, which keeps their order; they hold this, so the fixture must stay in place
    // while the manager can call them.
    ActionsManagerFixture()
    {
        ActionsPanelManager::Hooks hooks;
        hooks.pasteText = [this](const QString &text, const ClipRecord &origin) {
            events << QStringLiteral("paste ") + text;
            origins << origin.id;
        };
        hooks.store = [this](const ClipRecordAction::SavedContent &content, std::function<void()> done) {
            stored << content;
            // Recorded before done() is called, so that a paste set off by done comes after it in
            // the list.
            events << QStringLiteral("store ") + content.text;
            done();
        };
        manager.setHooks(hooks);
    }
    ActionsPanelManager manager;
    QStringList events;
    QList<QUuid> origins;
    QList<ClipRecordAction::SavedContent> stored;
};

TEST(ActionsPanelManager, OpensOnePanelAtATimeAndReportsClosing)
{
    ActionsManagerFixture f;
    QSignalSpy closed(&f.manager, &ActionsPanelManager::panelClosed);
    const ClipRecord first = textClip(QStringLiteral("one"));
    const ClipRecord second = textClip(QStringLiteral("two"));
    f.manager.showPanel(first, QRect(100, 100, 200, 150));
    ASSERT_NE(f.manager.panel(), nullptr);
    EXPECT_TRUE(f.manager.panel()->isVisible());
    // The main panel's click-outside handling leaves clicks into its popovers alone.
    EXPECT_TRUE(QByteArray(f.manager.popover()->metaObject()->className()).contains("Popover"));
    EXPECT_EQ(f.manager.openClipId(), first.id);

    // Opening the second panel closes the first, and the signal carries the id of the clip that
    // lost its panel, not of the new one.
    f.manager.showPanel(second, QRect(100, 100, 200, 150));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed[0][0].toUuid(), first.id);
    EXPECT_EQ(f.manager.openClipId(), second.id);

    QTest::keyClick(f.manager.panel()->searchField(), Qt::Key_Escape);
    // No events are processed in between: the signal, the panel and the open id have changed by
    // the time the key press returns.
    EXPECT_EQ(closed.count(), 2);
    EXPECT_EQ(f.manager.panel(), nullptr);
    EXPECT_EQ(f.manager.openClipId(), std::nullopt);
    f.manager.closePanel(); // nothing open: nothing happens
    EXPECT_EQ(closed.count(), 2);
}

TEST(ActionsPanelManager, PasteClosesAndPastesTheOutput)
{
    ActionsManagerFixture f;
    const ClipRecord clip = textClip(QStringLiteral("hello"));
    f.manager.showPanel(clip, QRect(100, 100, 200, 150));
    QTest::keyClick(f.manager.panel()->searchField(), Qt::Key_Return);
    // The paste comes in a later turn of the loop, so the checks below need these turns.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(f.manager.panel(), nullptr);
    EXPECT_EQ(f.events, QStringList{QStringLiteral("paste HELLO")});
    // The hook gets the clip the text was made from along with the text, so the origin stays
    // known.
    EXPECT_EQ(f.origins, QList<QUuid>{clip.id});
}

TEST(ActionsPanelManager, SaveAndPasteStoresThenPastes)
{
    ActionsManagerFixture f;
    ClipRecord colour;
    colour.id = QUuid::createUuid();
    colour.type = ClipRecordType::color;
    colour.text = QStringLiteral("hsl(120 100% 25%)");
    colour.color = QStringLiteral("rgba(0, 127, 0, 1.0)");
    f.manager.showPanel(colour, QRect(100, 100, 200, 150));
    QTest::keyClicks(f.manager.panel()->searchField(), QStringLiteral("oklch"));
    QTest::keyClick(f.manager.panel()->searchField(), Qt::Key_Return, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // The same text is stored and pasted, stored first.
    EXPECT_EQ(f.events, (QStringList{QStringLiteral("store oklch(51.68% 0.1759 142.5)"),
                                     QStringLiteral("paste oklch(51.68% 0.1759 142.5)")}));
    ASSERT_EQ(f.stored.size(), 1);
    EXPECT_EQ(f.stored[0].type, ClipRecordType::color);
    // The colour is written anew from its values, so the alpha given as 1.0 comes back as 1.
    EXPECT_EQ(f.stored[0].color, QStringLiteral("rgba(0, 127, 0, 1)"));
    EXPECT_EQ(f.stored[0].colorFormat, ColorFormat::oklch);

    // A link output would only be pasted.
    ClipRecordAction link{QStringLiteral("x.link"), QStringLiteral("Link"), {}, QStringLiteral("https://a.b"),
                          ClipRecordType::link, std::nullopt, true, std::nullopt};
    // Clears the store and paste entries of the first part, so that a single paste entry proves
    // the link was not stored.
    f.events.clear();
    f.manager.saveAndPaste(link, colour);
    EXPECT_EQ(f.events, QStringList{QStringLiteral("paste https://a.b")});
}

// With the application's hooks, a saved colour conversion lands in the store as a
// colour clip of this application whose colour text the card can read.
TEST(ActionsPanelManager, ApplicationHooksStoreTheSavedOutput)
{
    // The service writes to this container and the queries below read from it, so the test sees
    // what was really stored.
    auto container = ModelContainer::inMemory();
    auto clips = ClipRecordStorageService::create(container);
    ActionsPanelManager manager;
    auto hooks = ActionsPanelManager::applicationHooks(clips, nullptr);
    int pastes = 0;
    // Replaces the paste hook alone and keeps the application's store hook. It must happen before
    // setHooks takes the set.
    hooks.pasteText = [&pastes](const QString &, const ClipRecord &) { ++pastes; };
    manager.setHooks(hooks);

    ClipRecord colour;
    colour.id = QUuid::createUuid();
    colour.type = ClipRecordType::color;
    colour.color = QStringLiteral("rgba(0, 127, 0, 1.0)");
    const auto actions = ClipRecordActionResolver::colorActions(colour);
    manager.saveAndPaste(actions[3], colour); // hsl
    // Waiting for the paste also makes sure the first save has run its course before the second
    // begins.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pastes == 1; }, 5000));
    manager.saveAndPaste(ClipRecordActionResolver::textActions(ClipRecordType::text, QStringLiteral("a b"))[0], colour);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pastes == 2; }, 5000));

    ClipRecordQueries queries(container);
    const auto history = queries.history();
    ASSERT_EQ(history.size(), 2);
    // The order of the two clips is left open; they are told apart by type, which works because
    // one is text and the other a colour.
    const ClipRecord &text = history[0].type == ClipRecordType::text ? history[0] : history[1];
    const ClipRecord &saved = history[0].type == ClipRecordType::color ? history[0] : history[1];
    EXPECT_EQ(saved.type, ClipRecordType::color);
    // The lightness comes from the green value: 127 / 255 is 0.498, and half of it is 24.9%.
    EXPECT_EQ(saved.text, QStringLiteral("hsl(120 100% 24.9%)"));
    EXPECT_EQ(saved.color, QStringLiteral("rgba(0, 127, 0, 1)"));
    EXPECT_EQ(saved.colorFormat, ColorFormat::hsl);
    EXPECT_EQ(saved.sourceApp, QStringLiteral("Pelu"));
    EXPECT_EQ(text.text, QStringLiteral("A B"));
    EXPECT_FALSE(text.isHiddenInHistory());
}

TEST(ActionsPanelManager, FollowsTheSharedState)
{
    AppState state;
    // Given a state, the manager writes the open clip's id into it and also reacts to changes made
    // there by others.
    ActionsPanelManager manager(&state);
    const ClipRecord clip = textClip(QStringLiteral("hello"));
    manager.showPanel(clip, QRect(100, 100, 200, 150));
    EXPECT_EQ(state.actionsPopoverClipRecordID(), clip.id);

    // Hiding the main panel clears the id: the actions panel closes with it.
    state.setActionsPopoverClipRecordID(std::nullopt);
    EXPECT_EQ(manager.panel(), nullptr);

    // Escape closes the panel through the manager, which clears the id.
    manager.showPanel(clip, QRect(100, 100, 200, 150));
    QTest::keyClick(manager.panel()->searchField(), Qt::Key_Escape);
    EXPECT_EQ(manager.panel(), nullptr);
    EXPECT_EQ(state.actionsPopoverClipRecordID(), std::nullopt);

    // Another clip named in the state closes this clip's panel without clearing the new id.
    manager.showPanel(clip, QRect(100, 100, 200, 150));
    // The manager has to compare before it clears: wiping the id along with the old panel would
    // lose the clip just named.
    const QUuid other = QUuid::createUuid();
    state.setActionsPopoverClipRecordID(other);
    EXPECT_EQ(manager.panel(), nullptr);
    EXPECT_EQ(state.actionsPopoverClipRecordID(), other);
}

} // namespace
