/*
 * Exercises the clip detail popover and its parts: which content, footer and action each kind of
 * clip gets, and how an open view follows the store, video notifications and key presses. Fixture
 * tests replace the store with records_ and spaces_ in memory, which the view reads through static
 * readers. A test changes a clip by storing it again and then posting its id through
 * StoreChangeNotifier. The remaining tests take parts on their own, such as the space menu, the
 * popover window and the video player. Loading, store changes and menu deletion finish later, so
 * those tests wait for a condition before they compare.
 */
#include "Models/ClipRecord.h"
#include "Services/Store/ClipSpaceStorageService.h"
#include "unit/Store/StoreTestSupport.h"
#include "Utils/RichText/ClipRecordRichTextAttributedStringResolver.h"
#include "Views/Cards/RTFTextView.h"
#include "States/AppState.h"
#include "Storage/Clips/StoreChangeNotifier.h"
#include "Views/Components/KeyboardShortcut.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Notifications/Notifications.h"
#include "support/EnglishTexts.h"
#include "support/TestEnvironment.h"
#include "Views/Detail/ClipRecordDetailVideoPlayerView.h"
#include "Views/Detail/ClipRecordDetailActionButton.h"
#include "Views/Detail/ClipRecordDetailCheckerboardView.h"
#include "Views/Detail/ClipRecordDetailFooter.h"
#include "Views/Detail/ClipRecordDetailHeader.h"
#include "Views/Detail/ClipRecordDetailImageContent.h"
#include "Views/Detail/ClipRecordDetailImageLoader.h"
#include "Views/Detail/ClipRecordDetailMultipleFilesContent.h"
#include "Views/Detail/ClipRecordDetailPlaceholder.h"
#include "Views/Detail/ClipRecordDetailPlainTextView.h"
#include "Views/Detail/ClipRecordDetailPopoverLayout.h"
#include "Views/Detail/ClipRecordDetailPopoverView.h"
#include "Views/Detail/ClipRecordDetailSingleFileContent.h"
#include "Views/Detail/ClipRecordDetailSpaceMenu.h"
#include "Views/Detail/ClipRecordDetailTextContent.h"
#include "Views/Detail/ClipRecordDetailVideoContent.h"
#include "Views/Detail/ClipRecordDetailVideoPoster.h"
#include "Views/Detail/ClipRecordDetailWarning.h"
#include "Views/Detail/ClipRecordDetailWorkspace.h"
#include "Views/MainWindow/ClipRecordPopoverWindow.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMediaPlayer>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

ClipRecord popoverClip(ClipRecordType type) {
    ClipRecord record;
    record.id = QUuid::createUuid();
    record.type = type;
    return record;
}

ClipSpace space(const QString& name, const QString& icon, IconType type, double order) {
    return ClipSpace(QUuid::createUuid(), name, icon, type, order, QDateTime::currentDateTimeUtc());
}

// The popover reads clips and spaces from this fake store.
class DetailPopover : public ::testing::Test {
protected:
    // The readers are static and capture this fixture, so every view built in a test reads from it
    // until TearDown replaces them.
    void SetUp() override {
        ClipRecordDetailPopoverView::setReaders(
            [this](const QUuid& id) -> std::optional<ClipRecord> {
                // Counts each look-up, found or not, so a test can tell when an open view has read
                // its clip again.
                ++reads_;
                if (records_.contains(id)) {
                    return records_.value(id);
                }
                return std::nullopt;
            },
            [this] { return spaces_; });
    }
    // The reveal and open handlers are static as well, and tests set ones that refer to their
    // local variables. All are cleared so that none is left for the next test.
    void TearDown() override {
        ClipRecordDetailPopoverView::setReaders({}, {});
        ClipRecordDetailWorkspace::setRevealHandler({});
        ClipRecordDetailWorkspace::setOpenHandler({});
    }
    // A record with an id already present is overwritten, which is how a test changes a clip. Open
    // views are not told: that takes a separate post to StoreChangeNotifier.
    ClipRecord stored(ClipRecord record) {
        records_.insert(record.id, record);
        return record;
    }
    // Gives null when the content is of another class, so asserting the result also checks which
    // kind of content the clip was given.
    template <typename T>
    static T* contentOf(ClipRecordDetailPopoverView& view) {
        return qobject_cast<T*>(view.layoutView()->content());
    }

    pelutest::EnglishTexts english_;
    QHash<QUuid, ClipRecord> records_;
    QList<ClipSpace> spaces_;
    int reads_ = 0;
};

}  // namespace

TEST(DetailCheckerboard, FillsSquaresWhereRowPlusColumnIsEven) {
    // Points are column then row, and squares cut off by the edge count. 17 by 9 in squares of 8
    // gives columns 0 to 2 and rows 0 to 1, of which (0, 0), (2, 0) and (1, 1) have an even sum.
    const QList<QPoint> squares = ClipRecordDetailCheckerboardView::filledSquares(QSizeF(17, 9), 8);
    EXPECT_EQ(squares, (QList<QPoint>{{0, 0}, {2, 0}, {1, 1}}));
    // An infinite width has no last column to stop at, so the answer has to be an empty list.
    EXPECT_TRUE(ClipRecordDetailCheckerboardView::filledSquares(QSizeF(qInf(), 9), 8).isEmpty());
}

TEST(DetailSpaceMenu, ItemsCheckMarkAndTitles) {
    ClipRecord record = popoverClip(ClipRecordType::text);
    ClipRecordDetailSpaceMenu empty(record, {});
    QMenu* menu = empty.buildMenu();
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    }
    // Without spaces there is a single separator, not two in a row, and a clip that is in no space
    // has its check mark on the history.
    EXPECT_EQ(texts, (QStringList{"✓ " + historyClipSpace().name, "--", L10n::shared().text("menu.new_space")}));
    EXPECT_EQ(empty.currentSpaceTitle(), historyClipSpace().name);

    const ClipSpace work = space(QStringLiteral("Work"), QStringLiteral("🔥"), IconType::emoji, 1000);
    // A name of blanks is listed as it stands in the menu, but as the button's title it is
    // replaced by the untitled text checked further down.
    const ClipSpace blank = space(QStringLiteral("  "), QString(), IconType::emoji, 2000);
    // Only an emoji icon is put in front of the name. A symbol's name must not turn up in the
    // item's text.
    const ClipSpace symbol = space(QStringLiteral("Code"), QStringLiteral("circle"), IconType::symbol, 3000);
    record.space = work.id;
    ClipRecordDetailSpaceMenu filed(record, {work, blank, symbol});
    texts.clear();
    for (QAction* action : filed.buildMenu()->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    }
    EXPECT_EQ(texts, (QStringList{historyClipSpace().name, "--", "✓ 🔥 Work", "  ", "Code", "--",
                                  L10n::shared().text("menu.new_space")}));
    EXPECT_EQ(filed.currentSpaceTitle(), QStringLiteral("Work"));
    record.space = blank.id;
    // The same button takes a new record and list of spaces, and its title follows without the
    // button being built again.
    filed.update(record, {work, blank, symbol});
    EXPECT_EQ(filed.currentSpaceTitle(), L10n::shared().text("general.untitled"));

    // An ampersand in a name is shown, not taken for a shortcut mark.
    const ClipSpace rd = space(QStringLiteral("R&D"), QString(), IconType::symbol, 4000);
    filed.update(record, {rd});
    // Item 2 is the first space, after the history and a separator. Unless it is set separately,
    // iconText is the text with its shortcut marks removed, so a bare ampersand would be lost here
    // and only an escaped one comes back.
    EXPECT_EQ(filed.buildMenu()->actions().at(2)->iconText(), QStringLiteral("R&D"));
}

// The menu deletes itself when it closes; the button then no longer hands
// out a pointer to it.
TEST(DetailSpaceMenu, AClosedMenuIsNoLongerHeld) {
    QWidget window;
    window.resize(400, 200);
    auto* button = new ClipRecordDetailSpaceMenu(popoverClip(ClipRecordType::text), {}, &window);
    window.show();
    ASSERT_TRUE(pelutest::waitUntil([&] { return button->isVisible(); }));
    button->showMenu();
    QPointer<QMenu> menu = button->openMenu();
    ASSERT_TRUE(menu);
    menu->close();
    ASSERT_TRUE(pelutest::waitUntil([&] {
        // Qt holds back deferred deletions until control returns to an event loop at the right
        // level, which does not happen inside a test body. They are delivered by hand here, or the
        // wait could run out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return menu.isNull();
    }));
    EXPECT_EQ(button->openMenu(), nullptr);
}

TEST(DetailSpaceMenu, MenuKeepsEightFromTheContentEdges) {
    // The menu's x is the button's right edge less the menu's width of 200, then kept within 8 to
    // 752. The first button gives 700 - 200 = 500. The second gives 560, and the menu would end at
    // 760, so it moves to 552. The third gives -140, which becomes 8. The y is the button's lower
    // edge, 12 + 24, plus a gap of 3.
    const QRect content(0, 0, 760, 560);
    // Right edges line up with the button's.
    EXPECT_EQ(ClipRecordDetailSpaceMenu::menuPosition(QRect(600, 12, 100, 24), 200, content), QPoint(500, 39));
    // Near the right edge: pulled in to 8 inside.
    EXPECT_EQ(ClipRecordDetailSpaceMenu::menuPosition(QRect(700, 12, 60, 24), 200, content), QPoint(552, 39));
    // Near the left edge: stops 8 inside.
    EXPECT_EQ(ClipRecordDetailSpaceMenu::menuPosition(QRect(0, 12, 60, 24), 200, content), QPoint(8, 39));
}

TEST_F(DetailPopover, EachKindGetsItsContentFooterAndAction) {
    ClipRecord text = popoverClip(ClipRecordType::text);
    text.text = QStringLiteral("one\r\ntwo");
    text.sourceAppId = QStringLiteral("org.gnome.Terminal");
    ClipRecordDetailPopoverView textView(stored(text), nullptr);
    // The size is already set on construction, before the view is shown.
    EXPECT_EQ(textView.size(), QSize(760, 560));
    auto* textContent = contentOf<ClipRecordDetailTextContent>(textView);
    ASSERT_TRUE(textContent);
    EXPECT_EQ(textContent->textView()->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_FALSE(textView.layoutView()->footer()->actionButton());

    ClipRecord empty = popoverClip(ClipRecordType::text);
    // A null text is treated as an empty one: the text view stays, but holds the placeholder
    // words.
    empty.text = QString();
    ClipRecordDetailPopoverView emptyView(stored(empty), nullptr);
    auto* emptyContent = contentOf<ClipRecordDetailTextContent>(emptyView);
    ASSERT_TRUE(emptyContent);
    EXPECT_TRUE(emptyContent->textView()->isPlaceholder());
    EXPECT_EQ(emptyContent->textView()->toPlainText(), QStringLiteral("No content"));

    // Two files created in reverse order of their stored order: the older first.
    ClipRecord files = popoverClip(ClipRecordType::files);
    const FileRecord newer(QUuid::createUuid(), "/tmp/b.txt", 1, QDateTime::fromSecsSinceEpoch(200), false);
    const FileRecord older(QUuid::createUuid(), "/tmp/a.txt", 1, QDateTime::fromSecsSinceEpoch(100), false);
    files.files = QList<FileRecord>{newer, older};
    EXPECT_EQ(ClipRecordDetailPopoverView::sortedFiles(files).first().path, QStringLiteral("/tmp/a.txt"));
    ClipRecordDetailPopoverView filesView(stored(files), nullptr);
    auto* list = contentOf<ClipRecordDetailMultipleFilesContent>(filesView);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rowCount(), 2);
    // Dividers stand between rows only, so there is one fewer than there are files.
    EXPECT_EQ(list->dividerCount(), 1);
    ASSERT_TRUE(filesView.layoutView()->footer()->actionButton());
    EXPECT_EQ(filesView.layoutView()->footer()->actionButton()->title(), QStringLiteral("Show in File Manager"));

    // The same clip with one file left gets a different content class, as the choice depends on
    // the number of files and not on the type alone.
    files.files = QList<FileRecord>{older};
    ClipRecordDetailPopoverView singleView(stored(files), nullptr);
    EXPECT_TRUE(contentOf<ClipRecordDetailSingleFileContent>(singleView));

    ClipRecord noVideo = popoverClip(ClipRecordType::video);
    // A video clip without files has nothing to play or open, so it gets a placeholder, and the
    // footer says so in place of file details.
    ClipRecordDetailPopoverView noVideoView(stored(noVideo), nullptr);
    auto* film = contentOf<ClipRecordDetailPlaceholder>(noVideoView);
    ASSERT_TRUE(film);
    EXPECT_EQ(film->systemImage(), QStringLiteral("film"));
    EXPECT_EQ(noVideoView.footerRows(), (QList<QStringList>{{"No files"}}));

    ClipRecord link = popoverClip(ClipRecordType::link);
    link.text = QStringLiteral("file:///etc/passwd");
    ClipRecordDetailPopoverView linkView(stored(link), nullptr);
    // The placeholder sits inside the link's content, so it is searched for among the children.
    // The footer still shows the address that was not loaded.
    auto* refused = linkView.layoutView()->content()->findChild<ClipRecordDetailPlaceholder*>();
    ASSERT_TRUE(refused);  // only http and https pages are loaded
    EXPECT_EQ(refused->systemImage(), QStringLiteral("link"));
    EXPECT_EQ(linkView.footerRows(), (QList<QStringList>{{"file:///etc/passwd"}}));
}

TEST_F(DetailPopover, AnActionThatDidNotWorkShowsTheWarningUntilTheNextPress) {
    using ClipRecordDetailWorkspace::RevealResult;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("kept.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The handlers capture answer and opens by reference, so assigning to them later changes the
    // outcome of the next press without a new handler. They answer within the call, so the warning
    // can be compared right after the click.
    RevealResult answer = RevealResult::failed;
    ClipRecordDetailWorkspace::setRevealHandler(
        [&](const QList<QUrl>&, QObject*, ClipRecordDetailWorkspace::RevealDone done) { done(answer); });
    bool opens = false;
    ClipRecordDetailWorkspace::setOpenHandler([&](const QUrl&) { return opens; });

    ClipRecord files = popoverClip(ClipRecordType::files);
    files.files = QList<FileRecord>{FileRecord(QUuid::createUuid(), file.fileName(), 1, {}, false)};
    ClipRecordDetailPopoverView view(stored(files), nullptr);
    ClipRecordDetailPopoverLayout* layout = view.layoutView();
    // The popover is never shown in this test, so isVisible would be false throughout. isVisibleTo
    // tells whether the warning would appear once the layout does.
    EXPECT_FALSE(layout->warningView()->isVisibleTo(layout));
    layout->footer()->actionButton()->click();
    EXPECT_EQ(layout->warning(), QStringLiteral("No file manager is set up on this desktop to show the file."));
    EXPECT_TRUE(layout->warningView()->isVisibleTo(layout));
    // The clip changes in the store: the footer is built again, the warning stays.
    const int readsBefore = reads_;
    StoreChangeNotifier::shared().post({files.id});
    // The change arrives later through the event loop. A further read of the clip is the sign that
    // the view has taken it up, and only then does checking the warning prove anything.
    ASSERT_TRUE(pelutest::waitUntil([&] { return reads_ > readsBefore; }));
    EXPECT_TRUE(layout->warningView()->isVisibleTo(layout));
    answer = RevealResult::shown;
    layout->footer()->actionButton()->click();
    EXPECT_EQ(layout->warning(), QString());
    EXPECT_FALSE(layout->warningView()->isVisibleTo(layout));

    // The video's cover opens the file; where nothing opens it, the warning says so.
    ClipRecord video = popoverClip(ClipRecordType::video);
    video.files = QList<FileRecord>{FileRecord(QUuid::createUuid(), file.fileName(), 1, {}, false)};
    ClipRecordDetailPopoverView videoView(stored(video), nullptr);
    auto* content = contentOf<ClipRecordDetailVideoContent>(videoView);
    ASSERT_TRUE(content && content->poster());
    // The signal is emitted directly in place of a mouse click, and leads to the open handler set
    // above.
    Q_EMIT content->poster()->clicked();
    EXPECT_EQ(videoView.layoutView()->warning(), QStringLiteral("No application on this desktop opens it."));
    opens = true;
    Q_EMIT content->poster()->clicked();
    EXPECT_EQ(videoView.layoutView()->warning(), QString());
}

TEST_F(DetailPopover, VideoPosterUntilPlayableAndMetadataOfTheFirstFileOnly) {
    ClipRecord video = popoverClip(ClipRecordType::video);
    const FileRecord first(QUuid::createUuid(), "/tmp/clip.mov", 10, QDateTime::fromSecsSinceEpoch(1), false);
    const FileRecord second(QUuid::createUuid(), "/tmp/other.mov", 10, QDateTime::fromSecsSinceEpoch(2), false);
    video.files = QList<FileRecord>{first, second};
    ClipRecordDetailPopoverView view(stored(video), nullptr);
    auto* content = contentOf<ClipRecordDetailVideoContent>(view);
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->poster());
    // The second entry of the first footer row is the duration, shown as dashes until it is known.
    EXPECT_EQ(view.footerRows().first().at(1), QStringLiteral("--:--"));

    VideoFileMetadata metadata;
    // 61 seconds must read 1:01. The file is marked as not playable so that the duration can
    // arrive while the poster stays.
    metadata.duration = 61;
    metadata.isPlayable = false;
    // The notice carries the clip's id, the file's id, a picture and metadata, with an absent part
    // left empty. It is handled within the post, so no wait is needed. This one names the second
    // file, so the duration must stay unknown.
    Notifications::post(Notifications::VideoThumbnailUpdated{video.id, second.id, std::nullopt, metadata.encoded()});
    EXPECT_EQ(view.footerRows().first().at(1), QStringLiteral("--:--"));
    Notifications::post(Notifications::VideoThumbnailUpdated{video.id, first.id, std::nullopt, metadata.encoded()});
    EXPECT_EQ(view.footerRows().first().at(1), QStringLiteral("1:01"));

    QImage cover(8, 8, QImage::Format_RGB32);
    cover.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    cover.save(&buffer, "PNG");
    EXPECT_FALSE(content->poster()->hasPicture());
    // Only the picture is sent this time, so the poster gets its cover without any metadata.
    Notifications::post(Notifications::VideoThumbnailUpdated{video.id, first.id, png, std::nullopt});
    EXPECT_TRUE(content->poster()->hasPicture());

    // Once the file is known to be playable, the player takes the poster's place.
    metadata.isPlayable = true;
    Notifications::post(Notifications::VideoThumbnailUpdated{video.id, first.id, std::nullopt, metadata.encoded()});
    // The two exclude each other: the poster is gone as soon as the player exists, so a pointer to
    // the poster must not be kept across this notice.
    EXPECT_TRUE(content->playerView());
    EXPECT_FALSE(content->poster());
}

TEST_F(DetailPopover, ShowsTheClipAsStoredAndClosesWhenItIsGone) {
    AppState appState;
    ClipRecord text = stored([] {
        ClipRecord r = popoverClip(ClipRecordType::text);
        r.text = QStringLiteral("before");
        return r;
    }());
    // The shared state has to name this clip before the view is built, since the end of the test
    // watches for that id to be cleared.
    appState.showDetailPopover(text);
    ClipRecordDetailPopoverView view(text, &appState);
    const ClipSpace work = space(QStringLiteral("Work"), QStringLiteral("🔥"), IconType::emoji, 1000);
    // The space is added after the view was built, so finding its title in the header later proves
    // that the spaces are read again along with the clip.
    spaces_ = {work};
    text.text = QStringLiteral("after!");
    text.space = work.id;
    stored(text);
    StoreChangeNotifier::shared().post({text.id});
    ASSERT_TRUE(pelutest::waitUntil([&] { return view.clipRecord().text == QStringLiteral("after!"); }));
    EXPECT_EQ(contentOf<ClipRecordDetailTextContent>(view)->textView()->toPlainText(), QStringLiteral("after!"));
    EXPECT_EQ(view.layoutView()->header()->spaceMenu()->currentSpaceTitle(), QStringLiteral("Work"));
    EXPECT_EQ(view.footerRows().first().first(), QStringLiteral("6 characters"));

    records_.remove(text.id);
    // The reader now finds nothing for this id. The view answers by clearing the id in the shared
    // state, which is what closes a popover.
    StoreChangeNotifier::shared().post({text.id});
    ASSERT_TRUE(pelutest::waitUntil([&] { return !appState.detailPopoverClipRecordID().has_value(); }));
}

TEST_F(DetailPopover, OneSpacePressIsHandledOnce) {
    AppState appState;
    ClipRecord text = popoverClip(ClipRecordType::text);
    text.text = QStringLiteral("hello");
    stored(text);
    appState.setSelectedClipRecord(text);

    // A panel with the list's Space shortcut, and the card's popover that
    // follows the shared state.
    QWidget panel;
    panel.resize(300, 200);
    int toggles = 0;
    // Stands for the list's own handling of Space. The counter shows whether a press reached the
    // panel or was taken by the popover.
    onShortcut(&panel, QStringLiteral("Space"), [&] {
        ++toggles;
        appState.toggleDetailPopover(text);
    }, &appState);
    // Turns null when the window is deleted, so it also serves as the test for an open popover in
    // the handler below.
    QPointer<ClipRecordPopoverWindow> popover;
    int opens = 0;
    // The panel is the connection's context, and it is destroyed before appState, so the handler
    // cannot run after the locals it refers to are gone.
    QObject::connect(&appState, &AppState::detailPopoverClipRecordIDChanged, &panel, [&] {
        if (appState.detailPopoverClipRecordID() && !popover) {
            ++opens;
            popover = new ClipRecordPopoverWindow(new ClipRecordDetailPopoverView(text, &appState), &panel);
            popover->showRelativeToAnchor();
        } else if (!appState.detailPopoverClipRecordID() && popover) {
            popover->closeQuietly();
            delete popover;
        }
    });
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    QTest::keyClick(&panel, Qt::Key_Space);
    EXPECT_EQ(toggles, 1);
    ASSERT_TRUE(popover);
    EXPECT_EQ(appState.detailPopoverClipRecordID(), text.id);

    // The open popover takes this press itself: it closes and stays closed.
    QTest::keyClick(&panel, Qt::Key_Space);
    // Had the panel handled this press as well, its toggle would have opened the popover again:
    // toggles would be 2 and opens 2.
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(popover);
    EXPECT_FALSE(appState.detailPopoverClipRecordID());
    EXPECT_EQ(opens, 1);

    // Modified Space does nothing to an open popover; Caps Lock does not matter.
    QTest::keyClick(&panel, Qt::Key_Space);
    ASSERT_TRUE(popover);
    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        QTest::keyClick(&panel, Qt::Key_Space, modifier);
        EXPECT_TRUE(popover) << int(modifier);
    }
    // The keypad flag is not one of the four modifiers that hold the press back, so this press
    // closes the popover like a plain one.
    QTest::keyClick(&panel, Qt::Key_Space, Qt::KeypadModifier);
    EXPECT_FALSE(popover);
    EXPECT_EQ(opens, 2);
}

TEST_F(DetailPopover, ImageIsDecodedOffTheMainThreadAndScaledDown) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.png"));
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    ASSERT_TRUE(big.save(path));
    ClipRecord image = popoverClip(ClipRecordType::image);
    image.imageFilePath = path;
    image.imageWidth = 4000;
    image.imageHeight = 3000;

    // The bound has the same 4:3 shape as the picture, so the scaled image fills it exactly.
    const QImage scaled = ClipRecordDetailImageLoader::fullResolutionImage(image, QSize(800, 600));
    EXPECT_EQ(scaled.size(), QSize(800, 600));

    ClipRecordDetailPopoverView view(stored(image), nullptr);
    auto* content = contentOf<ClipRecordDetailImageContent>(view);
    ASSERT_TRUE(content);
    ASSERT_TRUE(pelutest::waitUntil([&] { return !content->isLoading(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(content->image().isNull());
    // At most half the stored width of 4000, which shows that the view did not keep the picture at
    // full size.
    EXPECT_LE(content->image().width(), 2000);
    EXPECT_FALSE(content->hasFailed());

    // A folder or a missing file shows the failure placeholder.
    image.imageFilePath = dir.path();
    ClipRecordDetailPopoverView folderView(stored(image), nullptr);
    auto* failed = contentOf<ClipRecordDetailImageContent>(folderView);
    // The failure is known only once loading has ended, so hasFailed is asked after the wait.
    ASSERT_TRUE(pelutest::waitUntil([&] { return !failed->isLoading(); }));
    EXPECT_TRUE(failed->hasFailed());
}

TEST(DetailSpaceMenuTasks, FileThroughTheSpaceStore) {
    StoreFixture f;
    auto store = std::make_shared<ClipSpaceStorageService>(f.container);
    const QUuid space = f.createSpace(QStringLiteral("Work"));
    // This clip starts outside the history, which lets the second step show that moving it there
    // really changes something.
    const QUuid hidden = f.addText(QStringLiteral("kept out of the history"), true);
    const auto finished = [](QFuture<void> future) {
        return pelutest::waitUntil([&] { return future.isFinished(); });
    };
    ASSERT_TRUE(finished(ClipRecordDetailSpaceMenu::move(hidden, space, store)));
    // The clip is now in the space, and filing it must not have put it into the history.
    EXPECT_EQ(f.spaceIds(space), QList<QUuid>{hidden});
    EXPECT_FALSE(f.historyIds().contains(hidden));

    // Taking it out of its space brings it back to the history.
    ASSERT_TRUE(finished(ClipRecordDetailSpaceMenu::moveToHistory(hidden, store)));
    EXPECT_FALSE(f.record(hidden).space);
    EXPECT_TRUE(f.historyIds().contains(hidden));

    // New Space: exactly one space is made and the clip moves into it.
    const qsizetype before = f.queries.spaces().size();
    ASSERT_TRUE(finished(ClipRecordDetailSpaceMenu::createSpaceAndMove(hidden, store)));
    const QList<ClipSpace> spaces = f.queries.spaces();
    ASSERT_EQ(spaces.size(), before + 1);
    // The new space comes last in the list, and the clip must carry its id, not that of the space
    // made earlier.
    EXPECT_EQ(f.record(hidden).space, spaces.last().id);
}

TEST(DetailRTFTextView, ShowsANewTextOnEveryUpdate) {
    RTFTextView view;
    // The first colour of the table is used for one word and the default for the rest, so the text
    // has two runs that have to be joined again in the plain text.
    const auto parsed = ClipRecordRichTextAttributedStringResolver::attributedString(
        QStringLiteral("{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}\\cf1 Red\\cf0  plain}"), RichTextFormat::rtf);
    ASSERT_TRUE(parsed);
    view.update(parsed->attributedString, std::nullopt, ColorScheme::light, true);
    // The second update replaces the first. If the text were appended, the comparison below would
    // find it twice. The dark scheme passed here also stays in force on a white background.
    view.update(parsed->attributedString, QColor(Qt::white), ColorScheme::dark, true);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("Red plain"));
    EXPECT_EQ(view.effectiveColorScheme(), ColorScheme::dark);
    // Nothing outside the text is loaded.
    EXPECT_EQ(view.document()->resource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).toByteArray(),
              QByteArray());
}

TEST_F(DetailPopover, ThousandsOfFilesBuildNoWidgetPerRow) {
    ClipRecord files = popoverClip(ClipRecordType::files);
    QList<FileRecord> many;
    for (int i = 0; i < 5000; ++i) {
        // Only the records are made. Nothing is written at these paths, and the list still has to
        // show a row for each.
        many << FileRecord(QUuid::createUuid(), QStringLiteral("/tmp/many/file%1.txt").arg(i), i, {}, false);
    }
    files.files = many;
    QElapsedTimer timer;
    timer.start();
    ClipRecordDetailPopoverView view(stored(files), nullptr);
    view.show();
    QCoreApplication::processEvents();
    // The time is printed, not compared, so a slow machine does not fail the test. The check is on
    // the widgets below.
    std::printf("popover of 5000 files shown in %lld ms\n", static_cast<long long>(timer.elapsed()));
    auto* list = contentOf<ClipRecordDetailMultipleFilesContent>(view);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rowCount(), 5000);
    EXPECT_EQ(list->dividerCount(), 4999);
    // No label exists anywhere under the list, although it reports 5000 rows.
    EXPECT_TRUE(list->findChildren<QLabel*>().isEmpty());
    EXPECT_EQ(view.footerRows().first().first(), QStringLiteral("5,000 files"));
}

TEST(DetailPopoverWindow, ItsMenusCountAsInside) {
    QWidget anchor;
    anchor.resize(100, 50);
    anchor.show();
    auto* content = new QWidget();
    content->setFixedSize(200, 100);
    ClipRecordPopoverWindow popover(content, &anchor);
    int userCloses = 0;
    // Counts closings caused by the user, so the test can tell a press that closed the popover
    // from one that did not.
    popover.onUserClose = [&] { ++userCloses; };
    popover.showRelativeToAnchor();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));

    auto* menu = new QMenu(content);
    menu->addAction(QStringLiteral("Item"));
    // The menu is a child of the popover's content but lies outside its rectangle. Judged by
    // position alone, a press in it would close the popover.
    menu->popup(popover.geometry().bottomRight() + QPoint(40, 40));  // outside the popover
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mousePress(menu, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(userCloses, 0);
    EXPECT_TRUE(popover.isVisible());
    menu->close();

    // The anchor is outside the popover even though the popover belongs to it, so this press
    // closes it and reports that exactly once.
    QTest::mousePress(&anchor, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(userCloses, 1);
    EXPECT_FALSE(popover.isVisible());
}

TEST(DetailAVPlayerView, KeepsItsPlayerForTheSameFileOnly) {
    QTemporaryDir dir;
    // The files are never created. The test needs only two different addresses.
    const QUrl first = QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.mp4")));
    const QUrl second = QUrl::fromLocalFile(dir.filePath(QStringLiteral("b.mp4")));
    ClipRecordDetailVideoPlayerView view(first);
    // A guarded pointer, because the view may delete this player when it changes to another file.
    QPointer<QMediaPlayer> player = view.player();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->playbackState(), QMediaPlayer::StoppedState);  // nothing plays by itself
    view.update(first);
    // An update with the same file must keep the player, or every refresh of the popover would
    // lose the playback position.
    EXPECT_EQ(view.player(), player.data());
    view.update(second);
    // A different file gets a player of its own, which already has the new source set when update
    // returns.
    EXPECT_NE(view.player(), player.data());
    EXPECT_EQ(view.currentURL(), second);
    EXPECT_EQ(view.player()->source(), second);
}
