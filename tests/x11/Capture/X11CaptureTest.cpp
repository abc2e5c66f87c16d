#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Clipboard/X11Clipboard.h"
#include "Platform/KeyEvents/InMemoryKeyEventPoster.h"
#include "Platform/KeyEvents/KeyEventPoster.h"
#include "Platform/Sound/InMemorySoundPlayer.h"
#include "Platform/Workspace/Workspace.h"
#include "Platform/Workspace/X11Workspace.h"
#include "Platform/Workspace/XcbConnection.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Capture/IgnoreAppsService.h"
#include "Services/Paste/PasteFocusHandOff.h"
#include "Services/Paste/AccessibilityPermissionService.h"
#include "Services/Paste/PasteService.h"
#include "Services/Capture/ClipboardMonitor.h"
#include "Services/Capture/SoundEffectService.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Clips/UsageEventTable.h"
#include "Models/UsageEvent.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/ClipboardData/ClipboardMarker.h"
#include "support/Reads.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "support/XvfbServer.h"
#include "support/WindowManagerCheck.h"
#include "x11/Capture/X11CaptureRoad.h"
#include "x11/Capture/X11CaptureSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;
using capturetest::CountedCopySounds;
using capturetest::HelperClient;
using capturetest::X11Capture;
using capturetest::copyEvents;

namespace {

QByteArray pngBytes(int width, int height) {
    return pelutest::encodedImage({width, height}, QColor(20, 120, 200), "png", QImage::Format_ARGB32);
}

}  // namespace

TEST(CaptureX11Road, ContentOnTheClipboardAtLaunchIsNotCapturedButTheNextCopyIs) {
    X11Capture capture;
    Clipboard& clipboard = Clipboard::general();
    const qint64 before = clipboard.changeCount();
    ASSERT_TRUE(capturetest::copyWithXclip("already there"));
    // The change is counted and xclip serves it (an earlier owner may still be leaving).
    ASSERT_TRUE(pelutest::waitUntil([&] {
        return clipboard.changeCount() != before &&
               clipboard.data(QStringLiteral("UTF8_STRING")).value_or(QByteArray()) == "already there";
    }));
    capture.startMonitor();
    capture.expectOnlyTheNextCopyKept(0, 200ms, "copied later");
}

TEST(CaptureX11Road, EachKindOfContentBecomesItsClip) {
    X11Capture capture;
    QTemporaryDir dir;
    const QString fileA = dir.filePath(QStringLiteral("notes one.txt"));
    const QString fileB = dir.filePath(QStringLiteral("notes-two.txt"));
    for (const QString& path : {fileA, fileB}) {
        ASSERT_TRUE(pelutest::writeFile(path, "x"));
    }
    const QByteArray uriList = QUrl::fromLocalFile(fileA).toEncoded() + "\r\n" + QUrl::fromLocalFile(fileB).toEncoded() + "\r\n";
    struct Case {
        const char* name;
        QList<QPair<QString, QByteArray>> formats;
        ClipRecordType type;
    };
    const QList<Case> cases = {
        {"text", {{QStringLiteral("text/plain"), "plain words"}}, ClipRecordType::text},
        {"html", {{QStringLiteral("text/plain"), "bold"}, {QStringLiteral("text/html"), "<b>bold</b>"}}, ClipRecordType::richText},
        {"rtf", {{QStringLiteral("text/plain"), "rtf"}, {QStringLiteral("text/rtf"), "{\\rtf1 rtf}"}}, ClipRecordType::richText},
        {"colour", {{QStringLiteral("text/plain"), "#FF8000"}}, ClipRecordType::color},
        {"link", {{QStringLiteral("text/plain"), "https://example.com/page"}}, ClipRecordType::link},
        {"png", {{QStringLiteral("image/png"), pngBytes(40, 30)}}, ClipRecordType::image},
        {"files", {{QStringLiteral("text/uri-list"), uriList}, {QStringLiteral("text/plain"), "names"}}, ClipRecordType::files},
    };
    capture.startMonitor();
    int expected = 0;
    for (const Case& c : cases) {
        HelperClient copier;
        ASSERT_TRUE(copier.startCopier(c.formats)) << c.name;
        ASSERT_TRUE(capture.waitForClips(++expected)) << c.name;
        const ClipRecord clip = capture.newest();
        EXPECT_EQ(clip.type, c.type) << c.name;
        EXPECT_EQ(clip.sourceApp.value_or(QString()).toLower(), QStringLiteral("capture-copier")) << c.name;
        if (c.type == ClipRecordType::richText) {
            EXPECT_EQ(clip.richText, QString::fromUtf8(c.formats[1].second)) << c.name;
        }
        if (c.type == ClipRecordType::files) {
            ASSERT_EQ(capture.queries.files(clip.id).size(), 2);
            EXPECT_EQ(pelutest::elementOrFail(capture.queries.files(clip.id), 0, QStringLiteral("files of the clip")).path, QFileInfo(fileA).canonicalFilePath());
            // The store measures the files in the background; let that end with the test.
            EXPECT_TRUE(pelutest::waitUntil([&] { return capture.queries.files(clip.id).value(1).size == 1; }));
        }
    }
}

TEST(CaptureX11Road, IgnoredApplicationIsSkippedAndOurOwnWritesAreNeverCaptured) {
    X11Capture capture;
    capture.startMonitor();
    {
        HelperClient copier;
        ASSERT_TRUE(copier.startCopier({{QStringLiteral("text/plain"), "before the rule"}}));
        ASSERT_TRUE(capture.waitForClips(1));
        const ClipRecord clip = capture.newest();
        capture.ignoreApps.addIgnoreApp(pelutest::readOrFail(clip.sourceAppId, QStringLiteral("source application id")),
                                        pelutest::readOrFail(clip.sourceApp, QStringLiteral("source application")));
    }
    // Our write carries the time of the last X event Qt took in; the server
    // refuses it when the copier took or left the clipboard later than that.
    QSignalSpy qtSaw(QGuiApplication::clipboard(), &QClipboard::changed);
    const qint64 changesBefore = Clipboard::general().changeCount();
    {
        HelperClient copier;
        ASSERT_TRUE(copier.startCopier({{QStringLiteral("text/plain"), "after the rule"}}));
        ASSERT_TRUE(pelutest::waitUntil([&] { return capture.monitor->lastChangeCount() == Clipboard::general().changeCount(); }));
    }
    ASSERT_TRUE(pelutest::waitUntil([&] {
        return capture.monitor->lastChangeCount() == Clipboard::general().changeCount() &&
               qtSaw.count() >= Clipboard::general().changeCount() - changesBefore;
    }));
    PasteService paste;
    ClipRecord own = ClipRecord::create(ClipRecordType::text);
    own.text = QStringLiteral("written by us");
    ASSERT_TRUE(paste.copyToClipboard(own));
    ASSERT_TRUE(pelutest::waitUntil([&] { return capture.monitor->lastChangeCount() == Clipboard::general().changeCount(); }));
    capture.expectOnlyTheNextCopyKept(1, 150ms, "from xclip");
}

// A copy made while the monitor still waits on a slow owner is read as soon
// as it is made, not when that wait runs out, by which time the next copy may
// have replaced it. The owner here never answers and the monitor would wait
// ten minutes for it: each copy is kept only if its making ends the wait.
TEST(CaptureX11Road, CopiesMadeWhileASlowOwnerIsAskedAreAllKept) {
    X11Clipboard patient(std::chrono::minutes(10));
    Clipboard::setGeneral(&patient);
    const auto restore = qScopeGuard([] { Clipboard::setGeneral(nullptr); });
    X11Capture capture;
    capture.startMonitor();
    HelperClient slow;
    ASSERT_TRUE(slow.startSlowOwner("slow text", 3'600'000));
    ASSERT_TRUE(slow.waitForLine("asked", 60s));
    ASSERT_TRUE(capturetest::copyWithXclip("first copy"));
    ASSERT_TRUE(capture.waitForClips(1)) << "the copy waited for the slow owner";
    ASSERT_TRUE(capturetest::copyWithXclip("second copy"));
    ASSERT_TRUE(capture.waitForClips(2)) << "only " << capture.queries.historyCount() << " clip(s) kept";
    ASSERT_TRUE(pelutest::waitUntil([&] { return capture.monitor->lastChangeCount() == Clipboard::general().changeCount(); }));
    QStringList texts;
    for (const ClipRecord& clip : capture.queries.history()) {
        texts.append(clip.text.value_or(QString()));
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("second copy"), QStringLiteral("first copy")}));
}

// Copies from a phone land on this clipboard through KDE Connect's daemon,
// which owns it through a bare window that names no program (the server tells
// its process), or GSConnect's daemon, whose GTK window is named "gsconnect".
// Such a copy is kept as from other devices while the setting allows; a bare
// owner of any other program is an ordinary copy.
TEST(CaptureX11Road, CopiesBroughtFromOtherDevicesAreKnownByTheProgramThatOwnsTheClipboard) {
    X11Capture capture;
    capture.startMonitor();
    struct Owner {
        const char* name;
        QString processName;
        QString windowClass;
    };
    const Owner owners[] = {
        {"KDE Connect", QStringLiteral("kdeconnectd"), QString()},
        {"GSConnect", QString(), QStringLiteral("gsconnect")},
    };
    int kept = 0;
    for (const Owner& owner : owners) {
        HelperClient daemon;
        const QByteArray text = QByteArray("from the phone via ") + owner.name;
        ASSERT_TRUE(daemon.startServiceOwner(text, owner.processName, owner.windowClass)) << owner.name;
        ASSERT_TRUE(capture.waitForClips(++kept)) << owner.name;
        const ClipRecord clip = capture.newest();
        EXPECT_EQ(clip.text, QString::fromUtf8(text)) << owner.name;
        EXPECT_EQ(clip.sourceApp, QStringLiteral("Other Devices")) << owner.name;
        EXPECT_EQ(clip.sourceAppId, QStringLiteral("com.bramblewick.pelu.universal-clipboard")) << owner.name;
        if (!owner.processName.isEmpty()) {
            // The server names the client of the bare window.
            const std::optional<WindowProgram> program =
                Workspace::shared().programOfWindow(Clipboard::general().ownerWindow());
            ASSERT_TRUE(program) << owner.name;
            EXPECT_EQ(program->pid, daemon.pid()) << owner.name;
            EXPECT_EQ(program->processName, owner.processName) << owner.name;
        }
    }

    // Turned off, the daemon's next copy is not kept; an ordinary bare owner's
    // copy is, under another source.
    SettingsStore::shared().setValue(SettingsKeys::saveRemoteClipboardContent, false);
    {
        Clipboard& clipboard = Clipboard::general();
        const qint64 before = clipboard.changeCount();
        HelperClient daemon;
        ASSERT_TRUE(daemon.startServiceOwner("not kept", QStringLiteral("kdeconnectd"), QString()));
        ASSERT_TRUE(pelutest::waitUntil([&] {
            return clipboard.changeCount() != before && capture.monitor->lastChangeCount() == clipboard.changeCount();
        }));
    }
    {
        HelperClient other;
        ASSERT_TRUE(other.startServiceOwner("a local copy", QStringLiteral("some-service"), QString()));
        ASSERT_TRUE(capture.waitForClips(kept + 1));
    }
    EXPECT_EQ(capture.newest().text, QStringLiteral("a local copy"));
    EXPECT_NE(capture.newest().sourceApp, QStringLiteral("Other Devices"));
    EXPECT_EQ(capture.queries.historyCount(), kept + 1);
}


// A program that quits hands what it copied to the desktop's clipboard
// manager (Qt does so for our copier), which takes the clipboard with the
// same content: that is no copy of the user's. The same text copied again
// later is one.
TEST(CaptureX11Road, TheClipboardManagerTakingOverAQuittingProgramsCopyIsNoNewCopy) {
    CountedCopySounds sounds;
    X11Capture capture;
    SoundEffectService sound;
    HelperClient manager;
    ASSERT_TRUE(manager.startClipboardManager());
    capture.startMonitor();
    capture.monitor->setSoundEffectService(&sound);
    Clipboard& clipboard = Clipboard::general();

    {
        HelperClient copier;
        ASSERT_TRUE(copier.startCopier({{QStringLiteral("text/plain"), "copied, then its program quit"}}));
        ASSERT_TRUE(capture.waitForClips(1));
        ASSERT_TRUE(capture.currentChangeHandled());
        ASSERT_EQ(InMemorySoundPlayer::playRequests, 1);
        ASSERT_TRUE(copier.quit());
    }
    ASSERT_TRUE(manager.waitForLine("saved", 60s));
    ASSERT_TRUE(pelutest::waitUntil([&] {
        const std::optional<WindowProgram> owner = Workspace::shared().programOfWindow(clipboard.ownerWindow());
        return owner && owner->pid == manager.pid();
    }, 60s));
    ASSERT_TRUE(capture.currentChangeHandled());
    EXPECT_EQ(capture.queries.historyCount(), 1);
    EXPECT_EQ(copyEvents(*capture.container), 1);
    EXPECT_EQ(InMemorySoundPlayer::playRequests, 1);
    // The manager serves it: what it holds is the same text.
    EXPECT_EQ(capturetest::readWithXclip(QStringLiteral("UTF8_STRING")), "copied, then its program quit");

    ASSERT_TRUE(capturetest::copyWithXclip("copied, then its program quit"));
    ASSERT_TRUE(capture.waitForClips(2));
    ASSERT_TRUE(capture.currentChangeHandled());
    EXPECT_EQ(copyEvents(*capture.container), 2);
    EXPECT_EQ(InMemorySoundPlayer::playRequests, 2);
    for (const ClipRecord& clip : capture.queries.history()) {
        EXPECT_EQ(clip.text, QStringLiteral("copied, then its program quit"));
    }
}

// The window manager puts the focus on a window of its own when no
// application has it; neither that window nor the others it made (openbox's
// carry a WM_CLASS) are an application in front or a source of copies.
TEST(CaptureX11Workspace, TheWindowManagersOwnWindowsAreNoApplication) {
    pelutest::BackgroundProgram windowManager;
    ASSERT_TRUE(pelutest::startOpenbox(windowManager, {QStringLiteral("--sm-disable")}));
    auto* workspace = dynamic_cast<X11Workspace*>(&Workspace::shared());
    ASSERT_TRUE(workspace && pelutest::waitUntil([&] { return workspace->hasWindowManager(); }, 60s));
    XcbConnection x;
    const xcb_window_t check = x.windowProperty(x.root(), "_NET_SUPPORTING_WM_CHECK").value_or(XCB_WINDOW_NONE);
    ASSERT_NE(check, XCB_WINDOW_NONE);
    // With no application window about, the focus goes to the manager's window.
    ASSERT_TRUE(pelutest::waitUntil([&] {
        xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(x.raw(), xcb_get_input_focus(x.raw()), nullptr);
        const bool onCheck = focus && focus->focus == check;
        std::free(focus);
        return onCheck;
    }, 60s));
    EXPECT_EQ(workspace->frontmostApplication(), std::nullopt);
    EXPECT_EQ(workspace->keyboardFocusApplication(), std::nullopt);
    EXPECT_EQ(workspace->applicationForWindow(check), std::nullopt);
    // A window of an application is still told apart.
    QWidget window;
    window.show();
    const auto ours = workspace->applicationForWindow(quint32(window.winId()));
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(ours->pid, QCoreApplication::applicationPid());
}

namespace {

// The panel's side of a paste: a window of ours that is active until the paste
// hands the focus back to the application remembered when it was shown.
class PanelHandOff : public QObject, public PasteFocusHandOff {
public:
    std::optional<RunningApplication> previousActiveAppBeforeShow() const override { return previous; }
    void disableKeyWindowForPaste() override {}
    void hideForPaste() override { panel.hide(); }
    void focusOnPasteTargetApp() override {
        if (previous) {
            Workspace::shared().activate(*previous);
        }
    }
    void restoreKeyWindowAfterPaste() override { restored = true; }

    QWidget panel;
    std::optional<RunningApplication> previous;
    bool restored = false;
};

class CaptureX11Paste : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        windowManager = new pelutest::BackgroundProgram();
        auto* workspace = dynamic_cast<X11Workspace*>(&Workspace::shared());
        managed = workspace && pelutest::startOpenbox(*windowManager, {QStringLiteral("--sm-disable")}) &&
                  pelutest::waitUntil([&] { return workspace->hasWindowManager(); }, 60s);
    }
    static void TearDownTestSuite() {
        delete windowManager;
        windowManager = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(managed) << "openbox did not start";
        ASSERT_TRUE(target.startPasteTarget());
        ASSERT_TRUE(pelutest::waitUntil([&] {
            const auto front = Workspace::shared().frontmostApplication();
            return front && front->pid == target.pid();
        }, 60s));
        handOff.previous = Workspace::shared().frontmostApplication();
        // The panel opens and takes the focus.
        handOff.panel.resize(300, 120);
        handOff.panel.show();
        handOff.panel.activateWindow();
        ASSERT_TRUE(pelutest::waitUntil([&] {
            const auto front = Workspace::shared().frontmostApplication();
            return front && front->pid == QCoreApplication::applicationPid();
        }, 60s));
        paste.setMainWindowManager(&handOff);
        paste.setClipRecordStorageService(capture.clips);
        paste.setUsageStatsStorageService(capture.usage);
    }

    ClipRecord store(const QString& text, const std::optional<QString>& rtf = std::nullopt) {
        const auto result = capture.clips
                                ->addCapturedText({QStringLiteral("Test"), QStringLiteral("test")}, text, rtf,
                                                  rtf ? std::optional<RichTextFormat>(RichTextFormat::rtf) : std::nullopt)
                                .result();
        return pelutest::storedRecord(capture.queries, pelutest::readOrFail(result, QStringLiteral("captured clip")).recordID);
    }

    static inline pelutest::BackgroundProgram* windowManager = nullptr;
    static inline bool managed = false;
    X11Capture capture;
    HelperClient target;
    PanelHandOff handOff;
    PasteService paste;
};

}  // namespace

TEST_F(CaptureX11Paste, PasteArrivesInTheTargetWithTheMarkerAndRaisedStatistics) {
    capture.startMonitor();
    const ClipRecord clip = store(QStringLiteral("pasted across"));
    paste.paste(clip);
    ASSERT_TRUE(pelutest::waitUntil([&] { return target.pasted() == "pasted across"; }, 60s)) << target.pasted().toStdString();
    EXPECT_TRUE(handOff.restored);
    EXPECT_TRUE(capturetest::readWithXclip(QStringLiteral("TARGETS")).contains(ClipboardMarker::markerType().toUtf8()));
    ASSERT_TRUE(pelutest::waitUntil([&] { const auto read = capture.queries.record(clip.id); return read && read->pasteCount == 1; }));
    EXPECT_EQ(pelutest::storedRecord(capture.queries, clip.id).renderRevisionValue(), clip.renderRevisionValue());
    // The monitor saw our write and left it alone.
    ASSERT_TRUE(pelutest::waitUntil([&] { return capture.monitor->lastChangeCount() == Clipboard::general().changeCount(); }));
    EXPECT_EQ(capture.queries.historyCount(), 1);
}

TEST_F(CaptureX11Paste, PlainTextPasteOfRichTextSendsOnlyItsText) {
    const ClipRecord clip = store(QStringLiteral("plain part"), QStringLiteral("{\\rtf1 \\b plain\\b0  part}"));
    ASSERT_EQ(clip.type, ClipRecordType::richText);
    paste.pasteAsPlainText(clip);
    ASSERT_TRUE(pelutest::waitUntil([&] { return target.pasted() == "plain part"; }, 60s)) << target.pasted().toStdString();
    // An answer that lists itself shows the read worked, so the absence below means something.
    const QByteArray targets = capturetest::readWithXclip(QStringLiteral("TARGETS"));
    ASSERT_TRUE(targets.contains("TARGETS")) << targets.toStdString();
    EXPECT_FALSE(targets.contains("text/rtf"));
}

// xclip's window tells nothing of an application, so the copy is given to
// the application in front; while our panel is, that is the one before it.
TEST_F(CaptureX11Paste, ACopyMadeWhileThePanelIsInFrontIsNotAttributedToUs) {
    capture.startMonitor();
    ASSERT_TRUE(capturetest::copyWithXclip("copied behind the panel"));
    ASSERT_TRUE(capture.waitForClips(1));
    const ClipRecord clip = capture.newest();
    EXPECT_EQ(clip.text, QStringLiteral("copied behind the panel"));
    EXPECT_EQ(clip.sourceApp.value_or(QString()).toLower(), QStringLiteral("capture-paste-target"));
    EXPECT_EQ(clip.sourceAppId, handOff.previous->identifier);
}

TEST_F(CaptureX11Paste, CopyOnlyLeavesTheClipOnTheClipboardAndSendsNothing) {
    InMemoryKeyEventPoster noKeys;
    noKeys.setAvailable(false);
    KeyEventPoster::setShared(&noKeys);
    AccessibilityPermissionService copyChosen(PastePermissionAccess::live(),
                                              [] { return PastePermissionChoice::copyToClipboard; });
    AccessibilityPermissionService::setShared(&copyChosen);
    const ClipRecord clip = store(QStringLiteral("only copied"));
    paste.paste(clip);
    AccessibilityPermissionService::setShared(nullptr);
    KeyEventPoster::setShared(nullptr);
    EXPECT_EQ(capturetest::readWithXclip(QStringLiteral("UTF8_STRING")), "only copied");
    EXPECT_TRUE(handOff.panel.isVisible());
    QTest::qWait(200);
    EXPECT_TRUE(target.pasted().isEmpty());
    EXPECT_EQ(pelutest::storedRecord(capture.queries, clip.id).pasteCount, 0);
}
