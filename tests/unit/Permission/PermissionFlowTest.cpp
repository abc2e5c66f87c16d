/*
 * Tests the guide that leads a user to a permission pane of the settings application and offers an
 * application's card to drag there. A controller opens a floating panel, a tracker looks for the
 * settings window in the window list, and the frames it reports make the panel fly to its place
 * under that window. The first tests check the parts alone: addresses, geometry, application files
 * and the arrow. The later ones use a fixture that swaps in a window list and workspace held in
 * memory; they change those and then run a tracker pass by hand or let the event loop turn. Counts
 * of window list reads show whether anything still polls.
 */
#include "PermissionFlow/FlowApplications.h"
#include "PermissionFlow/PermissionFlowController.h"
#include "PermissionFlow/PermissionFlowPane.h"
#include "PermissionFlow/Tracking/SettingsWindowTracker.h"
#include "support/Reads.h"
#include "support/TrackedSettingsWindow.h"
#include "PermissionFlow/UI/AppDragItemView.h"
#include "PermissionFlow/UI/FloatingDropPanel.h"
#include "PermissionFlow/UI/PermissionFlowPanelView.h"
#include "PermissionFlow/DesktopSettings/DesktopSettings.h"
#include "PermissionFlow/DesktopSettings/DesktopSettingsDestination.h"
#include "Platform/Windows/InMemoryWindowList.h"
#include "Platform/Workspace/InMemoryWorkspace.h"
#include "Services/Paste/AccessibilityPermissionService.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using pelutest::waitUntil;

namespace {

// The space of an anchor is encoded in the address but kept as written in the anchor field. An
// empty anchor leaves out the question mark too.
TEST(DesktopSettingsDestination, AddressesAreBuiltAsWritten) {
    EXPECT_EQ(DesktopSettingsDestination(QStringLiteral("pane"), QStringLiteral("a b")).url.toString(QUrl::FullyEncoded),
              QStringLiteral("x-apple.systempreferences:pane?a%20b"));
    const DesktopSettingsDestination spaced(QStringLiteral("pane"), QStringLiteral("a b"));
    EXPECT_EQ(spaced.anchor, QStringLiteral("a b"));
    EXPECT_EQ(DesktopSettingsDestination(QStringLiteral("pane"), QString()).url.toString(),
              QStringLiteral("x-apple.systempreferences:pane"));
    EXPECT_EQ(DesktopSettingsDestination::privacy(QStringLiteral("Privacy_Camera")),
              DesktopSettingsDestination::privacy(PrivacySecurityAnchor::privacyCamera));
    EXPECT_EQ(PermissionFlowPanes::settingsURL(PermissionFlowPane::accessibility).toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_Accessibility"));
    // Adding or removing an anchor means changing this number as well.
    EXPECT_EQ(PrivacySecurityAnchors::allCases().size(), 34);
    EXPECT_EQ(PermissionFlowPanes::fromRawValue(QStringLiteral("screenRecording")), PermissionFlowPane::screenRecording);
    // A name that belongs to no pane gives no value rather than some default pane.
    EXPECT_EQ(PermissionFlowPanes::fromRawValue(QStringLiteral("camera")), std::nullopt);
}

TEST(FloatingDropPanelGeometry, DocksUnderTheWindowRightOfTheSidebar) {
    const QRect screen(0, 0, 2560, 1440);
    // A fixed height whatever the width, so the expected frames do not depend on fonts or layout.
    const auto height = [](int) { return 120; };
    struct Case {
        const char* name;
        QRect settings;
        QRect expected;
    };
    // The panel starts 230 to the right of the window's left edge and takes the rest of its width:
    // 100 + 230 = 330 and 800 - 230 = 570, at the bottom edge 200 + 600 = 800. The narrow window
    // would leave 170, which is raised to 240. Near a screen edge the panel is pushed back to keep
    // a margin of 12: at the right, 2430 + 570 would pass 2560, so x becomes 1978.
    const Case cases[] = {
        {"wide window", QRect(100, 200, 800, 600), QRect(330, 800, 570, 120)},
        {"narrow window keeps 240", QRect(100, 200, 400, 600), QRect(330, 800, 240, 120)},
        {"at the bottom it moves up and overlaps", QRect(100, 900, 800, 540), QRect(330, 1440 - 120 - 12, 570, 120)},
        {"at the right edge it stays inside", QRect(2200, 200, 800, 600), QRect(2560 - 570 - 12, 800, 570, 120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FloatingDropPanel::targetFrame(c.settings, screen, height), c.expected);
    }
}

TEST(FloatingDropPanelGeometry, LaunchFollowsACriticallyDampedSpringAlongAnUpwardArc) {
    // Both values fit 1 - (1 + wt)e^(-wt) with w = 2π / 0.72. At 0.36 seconds wt is π, and 1 -
    // 4.1416 × 0.0432 gives 0.8210.
    EXPECT_NEAR(FloatingDropPanel::launchProgress(0.1), 0.2175, 0.0005);
    EXPECT_NEAR(FloatingDropPanel::launchProgress(0.36), 0.8210, 0.0005);
    // A time before the start counts as no progress, so the panel cannot move backwards from its
    // origin.
    EXPECT_EQ(FloatingDropPanel::launchProgress(-1), 0.0);
    const QRect from(100, 500, 200, 60);
    const QRect to(700, 500, 400, 100);
    EXPECT_EQ(FloatingDropPanel::curvedFrame(from, to, 0), from);
    EXPECT_EQ(FloatingDropPanel::curvedFrame(from, to, 1), to);
    const QRect middle = FloatingDropPanel::curvedFrame(from, to, 0.5);
    // Screen y grows downwards, so a smaller y is higher. Both ends have the same top, so a
    // straight path would fail here. The width is simply halfway between 200 and 400.
    EXPECT_LT(middle.center().y(), from.center().y());  // above both ends
    EXPECT_EQ(middle.width(), 300);
}

// A folder with a program, a plain file and desktop entries in it.
class FlowApplicationFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        write(QStringLiteral("tool"), "#!/bin/sh\n", true);
        write(QStringLiteral("notes.txt"), "notes\n", false);
        // The second group has a Name of its own after the first, so a reader that ignores group
        // headers would take "New Window" as the application's name.
        write(QStringLiteral("org.example.Editor.desktop"),
              "[Desktop Entry]\nType=Application\nName=Example Editor\nName[de]=Beispiel-Editor\nExec=editor\n"
              "[Desktop Action New]\nName=New Window\n",
              false);
        // The folder has to exist for "sub/../tool" to lead to the program on disk.
        QDir(folder.path()).mkdir(QStringLiteral("sub"));
    }
    void write(const QString& name, const QByteArray& text, bool executable) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // A newly written file has no execute permission, and that bit is what makes "tool" a
        // program and "notes.txt" not one.
        if (executable) {
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        }
    }
    // Joins the path without cleaning it, so "." and ".." reach the code under test as written.
    QUrl at(const QString& relative) const { return QUrl::fromLocalFile(folder.path() + QLatin1Char('/') + relative); }

    QTemporaryDir folder;
};

TEST_F(FlowApplicationFiles, OnlyDesktopEntriesAndProgramsAreApplicationsEachOnce) {
    struct Case {
        const char* name;
        QUrl url;
        bool application;
        bool repeat;  // names an application listed before it
    };
    // A desktop entry is accepted by its ending, in either case and even when the file is missing,
    // whereas a program has to exist and be executable. Web addresses and relative paths are
    // refused whatever their ending.
    const Case cases[] = {
        {"a desktop entry", at(QStringLiteral("org.example.Editor.desktop")), true, false},
        {"a desktop entry not there yet, in capitals", at(QStringLiteral("Other.DESKTOP")), true, false},
        {"an executable program file", at(QStringLiteral("tool")), true, false},
        {"the same program through ..", at(QStringLiteral("sub/../tool")), true, true},
        {"the same desktop entry through .", at(QStringLiteral("./org.example.Editor.desktop")), true, true},
        {"a file that is not executable", at(QStringLiteral("notes.txt")), false, false},
        {"a folder", at(QStringLiteral("sub")), false, false},
        {"a program that does not exist", at(QStringLiteral("gone")), false, false},
        {"a web address", QUrl(QStringLiteral("https://example.org/tool.desktop")), false, false},
        {"a relative path", QUrl::fromLocalFile(QStringLiteral("tool")), false, false},
    };
    QList<QUrl> offered;
    QList<QUrl> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlowApplications::isApplication(c.url), c.application);
        offered.append(c.url);
        if (c.application && !c.repeat) {
            // The expected address is the cleaned path, so "sub/../tool" and "tool" come out the
            // same and the later one is dropped as a repeat.
            expected.append(QUrl::fromLocalFile(QDir::cleanPath(c.url.toLocalFile())));
        }
    }
    // The whole list goes in, refused addresses included, so this checks filtering, merging of
    // repeats and the order of first appearance together.
    EXPECT_EQ(FlowApplications::uniqueAppURLs(offered), expected);
}

TEST_F(FlowApplicationFiles, TheCardNamesAndOffersTheApplication) {
    EXPECT_EQ(FlowApplications::displayName(at(QStringLiteral("org.example.Editor.desktop"))),
              QStringLiteral("Example Editor"));
    // There is no name for de_AT, so the one for de is used. Japanese has neither, which leads
    // back to the plain Name.
    EXPECT_EQ(FlowApplications::displayName(at(QStringLiteral("org.example.Editor.desktop")), QStringLiteral("de_AT")),
              QStringLiteral("Beispiel-Editor"));
    EXPECT_EQ(FlowApplications::displayName(at(QStringLiteral("org.example.Editor.desktop")), QStringLiteral("ja")),
              QStringLiteral("Example Editor"));
    // Without a file to read, the name comes from the file name with its ending removed.
    EXPECT_EQ(FlowApplications::displayName(at(QStringLiteral("Missing.desktop"))), QStringLiteral("Missing"));
    EXPECT_EQ(FlowApplications::displayName(at(QStringLiteral("tool"))), QStringLiteral("tool"));
    EXPECT_FALSE(FlowApplications::icon(at(QStringLiteral("tool")), 40).isNull());  // the generic icon at least

    const QUrl entry = at(QStringLiteral("org.example.Editor.desktop"));
    // The caller owns the data object returned here.
    std::unique_ptr<QMimeData> data(AppDragItemView::mimeDataFor(entry));
    EXPECT_EQ(data->urls(), QList<QUrl>{entry});
    // The uri-list format ends its lines with a line break, which trimmed() takes off before the
    // comparison.
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")).trimmed(), entry.toEncoded());
    EXPECT_EQ(data->text(), entry.toLocalFile());

    AppDragItemView card(entry);
    EXPECT_EQ(card.name(), QStringLiteral("Example Editor"));
    EXPECT_GE(card.heightForWidth(500), 88);
    // The distance must be more than 4 px, so a move of exactly 4 does not count. It is measured
    // in a straight line: 2.8 px on both axes would add up to 5.6 but is 3.96 apart.
    EXPECT_FALSE(AppDragItemView::exceedsDragThreshold(QPointF(10, 10), QPointF(14, 10)));
    EXPECT_TRUE(AppDragItemView::exceedsDragThreshold(QPointF(10, 10), QPointF(14.1, 10)));
    EXPECT_FALSE(AppDragItemView::exceedsDragThreshold(QPointF(10, 10), QPointF(12.8, 12.8)));  // 3.96 px

    // Where no compositor runs, the drag image is kept whole or cut away
    // pixel by pixel, the partly see-through edge laid on the card's colour.
    QImage icon(4, 1, QImage::Format_ARGB32);
    // Four pixels from solid to fully clear: two that stay, two that are cut away. The cut lies
    // somewhere above alpha 100 and not above 200.
    icon.setPixel(0, 0, qRgba(200, 0, 0, 255));
    icon.setPixel(1, 0, qRgba(200, 0, 0, 200));
    icon.setPixel(2, 0, qRgba(200, 0, 0, 100));
    icon.setPixel(3, 0, qRgba(0, 0, 0, 0));
    const QImage opaque = AppDragItemView::opaqueDragImage(icon, QColor(0, 0, 255));
    EXPECT_EQ(opaque.pixel(0, 0), qRgba(200, 0, 0, 255));
    // Alpha 200 over blue: red is 200 × 200 / 255 = 156.9, rounded to 157, and blue is 255 × 55 /
    // 255 = 55.
    EXPECT_EQ(opaque.pixel(1, 0), qRgba(157, 0, 55, 255));
    EXPECT_EQ(qAlpha(opaque.pixel(2, 0)), 0);
    EXPECT_EQ(qAlpha(opaque.pixel(3, 0)), 0);

    // A press that moves 4 px and lets go starts nothing.
    int drags = 0;
    card.onDragStateChange = [&](bool) { ++drags; };
    // Gives the card a real size, so that the press at (50, 40) lands inside it.
    card.resize(300, card.heightForWidth(300));
    QTest::mousePress(&card, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    // A move event names no button of its own but lists the left one as held, which is how a drag
    // in progress looks to the card.
    QMouseEvent move(QEvent::MouseMove, QPointF(54, 40), card.mapToGlobal(QPointF(54, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&card, &move);
    QTest::mouseRelease(&card, Qt::LeftButton, Qt::NoModifier, QPoint(54, 40));
    EXPECT_EQ(drags, 0);
}

TEST_F(FlowApplicationFiles, TheFlowOffersEachApplicationOnceAndPeluWhenNoneIsGiven) {
    const QUrl editor = at(QStringLiteral("org.example.Editor.desktop"));
    // Three addresses go in and one stays: the text file is no application, and the last is the
    // editor again by another path.
    PermissionFlowController flow({{editor, at(QStringLiteral("notes.txt")), at(QStringLiteral("sub/../org.example.Editor.desktop"))},
                                   false,
                                   std::nullopt});
    EXPECT_EQ(flow.droppedApps(), QList<QUrl>{editor});
    QList<QUrl> told;
    // Called just for an application that is new to the list. Of the three registered below, the
    // first is known, the second is refused and the third is reported with its cleaned path.
    flow.onDrop = [&](const QUrl& url) { told.append(url); };
    flow.registerDroppedApp(at(QStringLiteral("./org.example.Editor.desktop")));
    flow.registerDroppedApp(at(QStringLiteral("notes.txt")));
    flow.registerDroppedApp(at(QStringLiteral("sub/../tool")));
    EXPECT_EQ(told, QList<QUrl>{at(QStringLiteral("tool"))});
    EXPECT_EQ(flow.droppedApps(), (QList<QUrl>{editor, at(QStringLiteral("tool"))}));
    // A dropped application goes to the end of the list, so the first one given stays the
    // preferred one.
    EXPECT_EQ(flow.preferredAppURL(), editor);
    // Resetting returns to the applications the flow was created with, not to an empty list.
    flow.resetDroppedApps();
    EXPECT_EQ(flow.droppedApps(), QList<QUrl>{editor});

    // With nothing to offer, Pelu offers itself: its program file, or its
    // desktop entry once one is installed in the applications folder.
    PermissionFlowController bare({{}, false, std::nullopt});
    EXPECT_EQ(bare.preferredAppURL(), QUrl::fromLocalFile(QDir::cleanPath(QCoreApplication::applicationFilePath())));
    const QString own = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                        QStringLiteral("/com.bramblewick.pelu.desktop");
    ASSERT_TRUE(pelutest::writeFile(own, "[Desktop Entry]\nType=Application\nName=Pelu\nExec=pelu\n"));
    // The same controller now gives another answer, so the entry is looked up on each call and
    // must not be remembered from the first one.
    EXPECT_EQ(bare.preferredAppURL(), QUrl::fromLocalFile(own));
    EXPECT_EQ(FlowApplications::displayName(*bare.preferredAppURL()), QStringLiteral("Pelu"));
    // The user's own entry over 1 MB is refused; the next data folder's
    // entry of the same id stands in for it.
    const QString installed = qEnvironmentVariable("XDG_DATA_DIRS").section(QLatin1Char(':'), 0, 0) +
                              QStringLiteral("/applications/com.bramblewick.pelu.desktop");
    ASSERT_TRUE(pelutest::writeFile(installed, "[Desktop Entry]\nType=Application\nName=Pelu\nExec=pelu\n"));
    // The comment line alone is 1 MiB, so the whole file is over the limit. The different name
    // would show up below if this file were read after all.
    ASSERT_TRUE(pelutest::writeFile(own, "[Desktop Entry]\nType=Application\nName=Pelu Copy\nExec=pelu\n#" +
                                             QByteArray(1024 * 1024, 'x') + "\n"));
    EXPECT_EQ(bare.preferredAppURL(), QUrl::fromLocalFile(installed));
    EXPECT_EQ(FlowApplications::displayName(*bare.preferredAppURL()), QStringLiteral("Pelu"));
    // Both entries would otherwise change what later tests in this process get when they ask for
    // Pelu's own address.
    QFile::remove(own);
    QFile::remove(installed);
}

TEST(PermissionFlowArrow, SwingsWhileWaitingAndPulsesUprightWhileDragging) {
    // The second argument is the position within one stroke, from 0 to 1. Swinging changes angle
    // and height and leaves the size alone; pulsing changes the size and leaves the arrow upright.
    const auto still = PermissionFlowPanelView::arrowPose(false, 0);
    const auto swung = PermissionFlowPanelView::arrowPose(false, 1);
    EXPECT_DOUBLE_EQ(still.rotation, -12);
    EXPECT_DOUBLE_EQ(swung.rotation, 12);
    EXPECT_DOUBLE_EQ(swung.offsetY, -2);
    EXPECT_DOUBLE_EQ(swung.scale, 1);
    const auto small = PermissionFlowPanelView::arrowPose(true, 0);
    const auto large = PermissionFlowPanelView::arrowPose(true, 1);
    EXPECT_DOUBLE_EQ(small.rotation, 0);
    EXPECT_DOUBLE_EQ(large.rotation, 0);
    EXPECT_DOUBLE_EQ(small.scale, 0.88);
    EXPECT_DOUBLE_EQ(large.scale, 1.18);
    // 0.22 s each way while swinging, 0.68 s while pulsing, and back again.
    EXPECT_NEAR(PermissionFlowPanelView::arrowPoseAt(false, 0.22).rotation, 12, 1e-6);
    EXPECT_NEAR(PermissionFlowPanelView::arrowPoseAt(false, 0.44).rotation, -12, 1e-6);
    EXPECT_NEAR(PermissionFlowPanelView::arrowPoseAt(true, 0.68).scale, 1.18, 1e-6);
    EXPECT_NEAR(PermissionFlowPanelView::arrowPoseAt(true, 1.36).scale, 0.88, 1e-6);
}

// Puts a window list and a workspace held in memory in place of the shared ones. Both are members
// of the fixture, so they outlive the flows and trackers created in a test body, and the shared
// pointers are cleared before the members go.
class PermissionFlowWorld : public ::testing::Test {
protected:
    void SetUp() override {
        WindowList::setShared(&windows);
        Workspace::setShared(&workspace);
    }
    void TearDown() override {
        WindowList::setShared(nullptr);
        Workspace::setShared(nullptr);
    }
    // Replaces the whole list with one settings window. Its id 7 and process 4242 are used again
    // below, to announce a change of the window and to recognise the application that was brought
    // forward.
    void runSettings(const QRect& frame) {
        windows.windows = {ClientWindow{7, 4242, QStringLiteral("com.apple.systempreferences"), frame, true}};
    }

    InMemoryWindowList windows;
    InMemoryWorkspace workspace;
};

TEST_F(PermissionFlowWorld, TrackerWaitsFollowsAndEndsAfterTwelveMisses) {
    pelutest::TrackedSettingsWindow tracked;
    // The names are bound by reference, so they show what later passes add to the frames and to
    // the count of endings.
    auto& [tracker, frames, ended] = tracked;
    // Thirty passes are well over the limit of twelve, so misses must not be counted before a
    // window has been found.
    for (int i = 0; i < 30; ++i) {
        tracker.attachIfNeeded();  // not running yet: waits without limit
    }
    EXPECT_TRUE(tracker.isTracking());
    EXPECT_TRUE(frames.isEmpty());

    runSettings(QRect(100, 100, 300, 200));  // too small to count
    tracker.attachIfNeeded();
    EXPECT_TRUE(frames.isEmpty());
    runSettings(QRect(100, 100, 800, 600));
    tracker.attachIfNeeded();
    // The window has not moved, so this pass must report no second frame and add no second
    // watcher.
    tracker.attachIfNeeded();
    ASSERT_EQ(frames.size(), 1);
    // The reported frame lies 3 px lower than the listed one, at y 103 instead of 100, with its
    // size unchanged.
    EXPECT_EQ(frames.first(), QRect(100, 103, 800, 600));
    EXPECT_EQ(windows.watcherCount(), 1);

    runSettings(QRect(150, 100, 800, 600));
    windows.notify(7);  // a move runs a pass of its own
    ASSERT_EQ(frames.size(), 2);

    windows.windows.clear();
    // Eleven misses in a row are still tolerated, so a window that vanishes briefly keeps its
    // guide. The twelfth ends the tracking, once, and gives up the frame and the watcher.
    for (int i = 0; i < 11; ++i) {
        tracker.attachIfNeeded();
    }
    EXPECT_EQ(ended, 0);
    tracker.attachIfNeeded();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(tracker.isTracking());
    EXPECT_EQ(tracker.currentFrame(), std::nullopt);
    EXPECT_EQ(windows.watcherCount(), 0);
}

TEST_F(PermissionFlowWorld, ATrackerPollsOnlyWhereTheSettingsApplicationIs) {
    // Neither installed nor running: one look at the start, then no poll.
    SettingsWindowTracker tracker;
    QList<QRect> frames;
    tracker.onFrameChange = [&](const QRect& frame) { frames.append(frame); };
    tracker.startTracking(false);
    EXPECT_TRUE(tracker.isTracking());
    // Taken after the start, so the first look is not held against the tracker.
    const int reads = windows.listReads;
    EXPECT_GE(reads, 1);
    // A clock of the poll's period, started after the tracker's: once it has
    // ticked five times, a poll would have run as often.
    const auto pollPeriods = [](int count) {
        int ticks = 0;
        QTimer clock;
        clock.setTimerType(Qt::PreciseTimer);
        clock.setInterval(int(SettingsWindowTracker::pollInterval * 1000));
        QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
        clock.start();
        return waitUntil([&] { return ticks >= count; });
    };
    ASSERT_TRUE(pollPeriods(5));
    EXPECT_EQ(windows.listReads, reads);

    // Installed, it is waited for: its window is found once it appears.
    tracker.settingsProgramInstalled = [] { return true; };
    tracker.startTracking(false);
    // The window appears after tracking has started, so the look at the start cannot have found
    // it.
    runSettings(QRect(100, 100, 800, 600));
    ASSERT_TRUE(waitUntil([&] { return !frames.isEmpty(); }));
    EXPECT_EQ(frames.last(), QRect(100, 103, 800, 600));
    tracker.stopTracking();

    // Running though not installed, it is followed until it quits.
    int ended = 0;
    tracker.onTrackingEnded = [&] { ++ended; };
    tracker.settingsProgramInstalled = [] { return false; };
    // The settings window from above is still listed, so the tracker finds it at the start.
    // Clearing the list then looks like the application quitting, and the misses add up until
    // tracking ends.
    tracker.startTracking(false);
    windows.windows.clear();
    EXPECT_TRUE(waitUntil([&] { return ended == 1; }));
}

TEST_F(PermissionFlowWorld, AnOpenGuideReadsTheWindowListOnlyWhereTheSettingsApplicationIs) {
    // Neither installed nor running: the open guide reads the window list
    // no more, neither for the tracker nor for who is in front.
    PermissionFlowController flow({{}, false, QStringLiteral("en")});
    flow.tracker().settingsProgramInstalled = [] { return false; };
    flow.authorize(PermissionFlowPane::accessibility, {}, QRect(500, 500, 32, 32));
    ASSERT_NE(flow.panel(), nullptr);
    // Opening the guide may read the list, so counting starts after it.
    const int reads = windows.listReads;
    // Past four of the quarter-second reads of who is in front.
    int ticks = 0;
    QTimer clock;
    clock.setInterval(250);
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start();
    // Five ticks of 250 ms are about 1.25 s, long enough for several reads if the guide were still
    // making them.
    ASSERT_TRUE(waitUntil([&] { return ticks >= 5; }));
    EXPECT_EQ(windows.listReads, reads);
    flow.closePanel(false);

    // Installed, it may start after the guide: once in front, the guide sees it.
    PermissionFlowController installed({{}, false, QStringLiteral("en")});
    installed.tracker().settingsProgramInstalled = [] { return true; };
    installed.authorize(PermissionFlowPane::accessibility, {}, QRect(500, 500, 32, 32));
    runSettings(QRect(100, 100, 800, 500));
    // Process 4242 and window 7 match the window listed by runSettings(), so both sources describe
    // the same application.
    workspace.setFrontmostApplication(RunningApplication{QStringLiteral("com.apple.systempreferences"),
                                                         QStringLiteral("com.apple.systempreferences"), 4242, 7});
    EXPECT_TRUE(waitUntil([&] { return installed.isSettingsFrontmost(); }));
    installed.closePanel(false);
}

TEST_F(PermissionFlowWorld, AStoppedTrackerDoesNothing) {
    SettingsWindowTracker tracker;
    int reports = 0;
    int ended = 0;
    tracker.onFrameChange = [&](const QRect&) { ++reports; };
    tracker.onTrackingEnded = [&] { ++ended; };
    runSettings(QRect(0, 0, 800, 600));
    tracker.startTracking(false);
    // The start itself makes the first pass, so the frame is there before the event loop runs.
    EXPECT_EQ(reports, 1);
    tracker.stopTracking();
    // The window moves after the stop, so a pass that still worked would have a new frame to
    // report.
    runSettings(QRect(10, 0, 800, 600));
    const int reads = windows.listReads;
    tracker.attachIfNeeded();  // a pass queued before the stop
    windows.notify(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(windows.listReads, reads);
}

TEST_F(PermissionFlowWorld, FlowDocksTheMovingPanelAndReturnsToThePreviousApp) {
    const RunningApplication editor{QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), 99, 3};
    workspace.setFrontmostApplication(editor);
    // The editor is in front when the guide opens, which makes it the application to return to.
    // Process 99 identifies it further down.
    windows.windows = {ClientWindow{3, 99, editor.identifier, QRect(0, 0, 500, 400), true}};
    PermissionFlowController flow({{}, false, QStringLiteral("en")});
    flow.tracker().settingsProgramInstalled = [] { return true; };  // it may start after the guide
    flow.authorize(PermissionFlowPane::accessibility, {}, QRect(500, 500, 32, 32));
    ASSERT_NE(flow.panel(), nullptr);
    EXPECT_EQ(PermissionFlowController::activeController(), &flow);
    EXPECT_TRUE(workspace.openedUrls().isEmpty());  // the pane's address is the settings program's alone
    // Before the settings window is known the panel stands whole at the pointer.
    EXPECT_EQ(flow.panel()->geometry().center(), QRect(500, 500, 32, 32).center());
    EXPECT_EQ(flow.panel()->height(), flow.panel()->fittedHeight(flow.panel()->width()));

    // The settings window appears: the panel flies to its place under it.
    windows.windows.append(ClientWindow{7, 4242, QStringLiteral("com.apple.systempreferences"),
                                        QRect(100, 100, 800, 300), true});
    // The start of the flight has to be seen first. Waiting just for the animation to be over
    // would succeed at once, before it had begun.
    ASSERT_TRUE(waitUntil([&] { return flow.panel()->isAnimatingLaunch(); }));
    ASSERT_TRUE(waitUntil([&] { return !flow.panel()->isAnimatingLaunch(); }));
    // The listed frame moved down by the tracker's 3 px. Its bottom edge, 103 + 300 = 403, is
    // where the panel must dock.
    const QRect settings(100, 103, 800, 300);
    // Worked out with the panel's own screen and height, since both vary with the display and
    // fonts the test runs under.
    const QRect expected = FloatingDropPanel::targetFrame(
        settings, flow.panel()->screen()->availableGeometry(), [&](int w) { return flow.panel()->fittedHeight(w); });
    EXPECT_EQ(flow.panel()->geometry(), expected);
    EXPECT_EQ(expected.y(), 403);

    // A second flow closes this one's panel without going anywhere.
    PermissionFlowController second({{}, false, std::nullopt});
    second.authorize(PermissionFlowPane::accessibility, {}, std::nullopt);
    EXPECT_EQ(flow.panel(), nullptr);
    for (const RunningApplication& app : workspace.activations()) {
        EXPECT_NE(app.pid, 99);  // only the settings application was brought forward
    }

    // Its close button goes back to the application that was in front.
    ASSERT_NE(second.panel(), nullptr);
    PermissionFlowPanelView* view = second.panel()->view();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->closeButtonRect().center());
    EXPECT_EQ(second.panel(), nullptr);
    ASSERT_FALSE(workspace.activations().isEmpty());
    EXPECT_EQ(pelutest::lastOrFail(workspace.activations(), QStringLiteral("activations")).pid, 99);
}

TEST_F(PermissionFlowWorld, ReleasingAFlowMidFlightStopsEverything) {
    runSettings(QRect(100, 100, 800, 500));
    // A QPointer turns null when its object is deleted, so the panel can be checked after the flow
    // is gone.
    QPointer<FloatingDropPanel> panel;
    {
        // The inner scope destroys the controller while the panel is still flying, with timers,
        // animation and tracker all active.
        PermissionFlowController flow({{}, false, std::nullopt});
        flow.authorize(PermissionFlowPane::accessibility, {}, QRect(500, 500, 32, 32));
        panel = flow.panel();
        ASSERT_TRUE(waitUntil([&] { return panel && panel->isAnimatingLaunch(); }));
    }
    EXPECT_TRUE(panel.isNull());
    const int reads = windows.listReads;
    QTest::qWait(100);  // nothing may poll any more
    EXPECT_EQ(windows.listReads, reads);
}

TEST_F(PermissionFlowWorld, TheGearOnlyWhereASettingsWindowCanOpenAndNoAddressForTheDesktop) {
    PermissionFlowController flow({{}, false, QStringLiteral("en")});
    flow.authorize(PermissionFlowPane::accessibility, {}, QRect(500, 500, 32, 32));
    ASSERT_NE(flow.panel(), nullptr);
    PermissionFlowPanelView* view = flow.panel()->view();
    // No settings application here: no gear, and its corner does nothing.
    EXPECT_FALSE(flow.canOpenSettings());
    EXPECT_FALSE(view->isGearButtonShown());
    // Where the gear would be, 12 px left of the close button. A click there must not reach a
    // control that is not shown.
    const QPoint gearCorner(view->closeButtonRect().x() - 12, view->closeButtonRect().center().y());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, gearCorner);
    EXPECT_TRUE(workspace.openedUrls().isEmpty());
    EXPECT_TRUE(workspace.activations().isEmpty());
    EXPECT_FALSE(DesktopSettings::open(PermissionFlowPanes::settingsURL(PermissionFlowPane::accessibility)));
    EXPECT_TRUE(workspace.openedUrls().isEmpty());

    // The settings application runs, another one is in front: the gear brings it forward.
    runSettings(QRect(100, 100, 800, 500));
    // Asks for a fresh look directly instead of waiting for the next timed one, so the gear can be
    // checked on the next line.
    flow.refreshSettingsFrontmost();
    EXPECT_TRUE(view->isGearButtonShown());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->gearButtonRect().center());
    ASSERT_FALSE(workspace.activations().isEmpty());
    EXPECT_EQ(pelutest::lastOrFail(workspace.activations(), QStringLiteral("activations")).pid, 4242);
    EXPECT_TRUE(workspace.openedUrls().isEmpty());

    // With the settings application in front the gear goes.
    workspace.setFrontmostApplication(pelutest::lastOrFail(workspace.activations(), QStringLiteral("activations")));
    flow.refreshSettingsFrontmost();
    EXPECT_FALSE(view->isGearButtonShown());
    flow.closePanel(false);
}

TEST_F(PermissionFlowWorld, TheGuideIsReleasedWhenTheEventLoopEnds) {
    // Its panel is a widget: it must go while the application object exists,
    // not with the static data after it.
    AccessibilityPermissionService::presentPostEventPermissionFlow(FlowApplications::ownApplicationURL(),
                                                                   QStringLiteral("en"));
    QPointer<PermissionFlowController> flow = AccessibilityPermissionService::activePermissionFlowController();
    ASSERT_TRUE(flow);
    QPointer<FloatingDropPanel> panel = flow->panel();
    ASSERT_TRUE(panel);
    // A second guide replaces the first.
    AccessibilityPermissionService::presentPostEventPermissionFlow(FlowApplications::ownApplicationURL(),
                                                                   QStringLiteral("en"));
    // Replacing the guide deletes the old controller at once, while its panel may still exist,
    // hidden, until the event loop deletes it.
    EXPECT_TRUE(flow.isNull());
    EXPECT_TRUE(panel.isNull() || !panel->isVisible());  // closed; deleted later
    flow = AccessibilityPermissionService::activePermissionFlowController();
    panel = flow ? flow->panel() : nullptr;
    ASSERT_TRUE(flow && panel);

    // Queued before exec() starts, so the loop runs, handles this and ends. The guide has to be
    // gone by the time exec() returns.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(flow.isNull());
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(AccessibilityPermissionService::activePermissionFlowController(), nullptr);
}

TEST_F(PermissionFlowWorld, TheGuideShowsPelusCardAndStepsAsideWhileItIsDragged) {
    PermissionFlowController flow({{FlowApplications::ownApplicationURL()}, false, QStringLiteral("de")});
    flow.authorize(PermissionFlowPane::accessibility, {}, QRect(500, 500, 32, 32));
    FloatingDropPanel* panel = flow.panel();
    ASSERT_NE(panel, nullptr);
    PermissionFlowPanelView* view = panel->view();
    ASSERT_NE(view->card(), nullptr);
    EXPECT_EQ(view->card()->url(), flow.preferredAppURL());
    EXPECT_TRUE(view->card()->isVisible());
    // The card sits under the header, inside the panel, which grew to hold it.
    EXPECT_GE(view->card()->geometry().top(), view->closeButtonRect().bottom());
    EXPECT_LE(view->card()->geometry().bottom(), panel->height());
    // The height must come from the layout including the card, otherwise the card would be cut off
    // at the bottom.
    EXPECT_EQ(panel->height(), panel->fittedHeight(panel->width()));

    flow.setPanelDragging(true);
    EXPECT_TRUE(flow.isDraggingApp());
    // In 8 bits 0.72 becomes 183 or 184 of 255, which is 0.7176 or 0.7216. Both lie within the
    // tolerance.
    EXPECT_NEAR(panel->windowOpacity(), 0.72, 0.005);  // kept in 8 bits
    ASSERT_NE(panel->windowHandle(), nullptr);
    // The flag is looked for on the native window. Changing the flags of a shown QWidget hides it,
    // so the widget's own flags must stay untouched and the panel must remain visible.
    EXPECT_TRUE(panel->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(panel->isVisible());  // aside, not gone

    flow.setPanelDragging(false);
    EXPECT_FALSE(flow.isDraggingApp());
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
    EXPECT_FALSE(panel->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_FALSE(panel->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(panel->isVisible());
    flow.closePanel(false);
}

TEST_F(PermissionFlowWorld, OnlyTheLeftButtonDragsTheCardAndEveryPressFirstBringsTheSettingsForward) {
    PermissionFlowController flow({{FlowApplications::ownApplicationURL()}, false, QStringLiteral("en")});
    flow.tracker().settingsProgramInstalled = [] { return false; };
    flow.authorize(PermissionFlowPane::accessibility, {}, QRect(500, 500, 32, 32));
    // The settings application starts after the guide, which stays where it
    // opened; a press finds it running.
    runSettings(QRect(100, 100, 800, 500));
    FloatingDropPanel* panel = flow.panel();
    ASSERT_NE(panel, nullptr);
    AppDragItemView* card = panel->view()->card();
    ASSERT_NE(card, nullptr);
    QWindow* window = panel->windowHandle();
    ASSERT_NE(window, nullptr);

    // Presses reach the panel's window as the X server's do.
    const QPoint start = card->mapTo(panel, card->rect().center());
    // The right button brings the settings forward but drags nothing, the middle one does neither,
    // and the left one does both.
    const struct {
        Qt::MouseButton button;
        bool bringsSettingsForward;
        bool drags;
    } cases[] = {
        {Qt::RightButton, true, false},
        {Qt::MiddleButton, false, false},
        {Qt::LeftButton, true, true},
    };
    for (const auto& c : cases) {
        const qsizetype before = workspace.activations().size();
        int drags = 0;
        // Stays at -1 unless a drag begins. It is set at that very moment, which lets the test
        // compare the order of the two effects.
        qsizetype activationsWhenTheDragBegan = -1;
        card->onDragStateChange = [&](bool began) {
            if (began) {
                ++drags;
                activationsWhenTheDragBegan = workspace.activations().size();
            }
        };
        QTest::mousePress(window, c.button, Qt::NoModifier, start);
        // Read before the mouse moves, so an activation caused by the drag would not be credited
        // to the press.
        const bool broughtForward = workspace.activations().size() > before;
        if (broughtForward) {
            EXPECT_EQ(workspace.activations().last().pid, 4242) << c.button;
        }
        // Ten pixels are well over the drag threshold of 4, so a button that can drag will start
        // here.
        QTest::mouseMove(window, start + QPoint(10, 0));
        QTest::mouseMove(window, start + QPoint(20, 0));
        QTest::mouseRelease(window, c.button, Qt::NoModifier, start + QPoint(20, 0));
        EXPECT_EQ(broughtForward, c.bringsSettingsForward) << c.button;
        EXPECT_EQ(drags, c.drags ? 1 : 0) << c.button;
        if (c.drags) {
            // The press brought the settings forward before the drag began.
            EXPECT_GT(activationsWhenTheDragBegan, before);
        }
    }
    // The callback refers to locals of the finished loop and must be gone before closing the panel
    // could call it.
    card->onDragStateChange = nullptr;
    flow.closePanel(false);
}

}  // namespace
