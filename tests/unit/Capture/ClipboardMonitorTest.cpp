#include "Services/Capture/IgnoreAppsService.h"
#include "Services/Enrichment/LinkMediaEnrichment.h"
#include "Services/Capture/ClipboardMonitor.h"
#include "Services/Capture/SoundEffectService.h"
#include "Services/App/TrayNotices.h"
#include "Storage/Clips/StoreChangeNotifier.h"
#include "Utils/ClipboardData/ClipboardMarker.h"
#include "Utils/Images/AppIconProvider.h"
#include "support/Reads.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "unit/Capture/MonitoredCapture.h"

#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// A monitor wired like the service container does, copy sound included.
struct MonitorFixture : MonitoredCapture {
    SoundEffectService sound;

    MonitorFixture() { monitor.setSoundEffectService(&sound); }

    QList<ClipRecord> history() { return queries.history(); }
};

}  // namespace

TEST(CaptureMonitor, ContentPresentAtCreationIsNeverCaptured) {
    MonitorFixture f;
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("before launch")), CaptureFixture::editor.window);
    ClipboardMonitor monitor(f.clipboard);
    monitor.setIgnoreAppsService(&f.ignoreApps);
    monitor.setClipRecordStorageService(f.clips);
    monitor.startMonitoring(0.01);
    QTest::qWait(80);
    EXPECT_TRUE(f.history().isEmpty());
    EXPECT_EQ(monitor.lastChangeCount(), f.clipboard.changeCount());
}

TEST(CaptureMonitor, TextIsAttributedToTheClipboardOwnerNotTheFrontmostApplication) {
    MonitorFixture f;
    f.workspace.setFrontmostApplication(CaptureFixture::terminal);
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("hello")), CaptureFixture::editor.window);
    ASSERT_TRUE(f.settle());
    const QList<ClipRecord> history = f.history();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].text, QStringLiteral("hello"));
    EXPECT_EQ(history[0].sourceApp, QStringLiteral("Editor"));
    EXPECT_EQ(history[0].sourceAppId, QStringLiteral("org.example.Editor"));
    const QList<UsageEvent> events = f.usageEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].type, UsageEventType::copy);
    EXPECT_EQ(events[0].contentType, ClipRecordType::text);
    EXPECT_EQ(events[0].recordID, history[0].id);
    EXPECT_EQ(events[0].sourceAppId, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(InMemorySoundPlayer::playRequests, 1);
}

TEST(CaptureMonitor, FrontmostApplicationIsTheFallbackAndUnknownTheLastResort) {
    MonitorFixture f;
    f.workspace.setFrontmostApplication(CaptureFixture::terminal);
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("one")), 0x999999);  // owner not known
    ASSERT_TRUE(f.settle());
    f.workspace.setFrontmostApplication(std::nullopt);
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("two")), 0);
    ASSERT_TRUE(f.settle());
    const QList<ClipRecord> history = f.history();
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[1].sourceAppId, QStringLiteral("org.example.Terminal"));
    EXPECT_EQ(history[0].sourceApp, QStringLiteral("Unknown"));
    EXPECT_EQ(history[0].sourceAppId, QStringLiteral("Unknown"));
}

// While our own panel is in front, an owner that names no application is not
// taken for us: the copy goes to the application in front before the panel.
TEST(CaptureMonitor, OurPanelInFrontGivesTheCopyToTheApplicationInFrontBeforeIt) {
    const RunningApplication ours{QStringLiteral("Pelu"), QStringLiteral("pelu"), QCoreApplication::applicationPid(), 0x900001};
    struct Case {
        const char* name;
        QList<RunningApplication> fronts;  // in turn, the last one in front at the copy
        QString expectedAppId;
    };
    const QList<Case> cases = {
        {"another application in front", {CaptureFixture::terminal}, QStringLiteral("org.example.Terminal")},
        {"our panel over the terminal", {CaptureFixture::terminal, ours}, QStringLiteral("org.example.Terminal")},
        {"the last one before the panel", {CaptureFixture::terminal, CaptureFixture::editor, ours}, QStringLiteral("org.example.Editor")},
        {"back to the terminal, then the panel", {CaptureFixture::editor, ours, CaptureFixture::terminal, ours}, QStringLiteral("org.example.Terminal")},
        {"only our panel ever", {ours}, QStringLiteral("Unknown")},
    };
    for (const Case& c : cases) {
        MonitorFixture f;
        for (const RunningApplication& front : c.fronts) {
            f.workspace.setFrontmostApplication(front);
        }
        f.clipboard.setContent(CaptureFixture::text(QString::fromLatin1(c.name)), 0x999999);  // owner not known
        ASSERT_TRUE(f.settle()) << c.name;
        const QList<ClipRecord> history = f.history();
        ASSERT_EQ(history.size(), 1) << c.name;
        EXPECT_EQ(history[0].sourceAppId, c.expectedAppId) << c.name;
    }
}

TEST(CaptureMonitor, IgnoredOwnerIsSkippedEvenWhenAnotherApplicationIsInFront) {
    MonitorFixture f;
    f.ignoreApps.addIgnoreApp(CaptureFixture::vault.identifier, CaptureFixture::vault.name);
    f.workspace.setFrontmostApplication(CaptureFixture::editor);
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("p4ssw0rd")), CaptureFixture::vault.window);
    ASSERT_TRUE(f.settle());
    EXPECT_TRUE(f.history().isEmpty());
    EXPECT_EQ(InMemorySoundPlayer::playRequests, 0);
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("fine")), CaptureFixture::editor.window);
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.history().size(), 1);
}

TEST(CaptureMonitor, MarkedAndSecretContentIsSkippedAndTheNextCopyCaptured) {
    MonitorFixture f;
    ClipboardContent own = CaptureFixture::text(QStringLiteral("ours"));
    own.append({ClipboardMarker::markerType(), QByteArray()});  // an empty payload counts
    f.clipboard.setContent(own, CaptureFixture::editor.window);
    ASSERT_TRUE(f.settle());
    ClipboardContent secret = CaptureFixture::text(QStringLiteral("hunter2"));
    secret.append({QStringLiteral("x-kde-passwordManagerHint"), "secret"});
    f.clipboard.setContent(secret, CaptureFixture::editor.window);
    ASSERT_TRUE(f.settle());
    EXPECT_TRUE(f.history().isEmpty());
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("theirs")), CaptureFixture::editor.window);
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.history().size(), 1);
    EXPECT_EQ(pelutest::elementOrFail(f.history(), 0, QStringLiteral("history")).text, QStringLiteral("theirs"));
}

// Copies that KDE Connect or GSConnect bring from a phone are told by the
// program that owns the clipboard: kept only while the setting allows, saved
// without the copy sound, never held against the ignore list, and shown as
// coming from other devices. A copy the user makes in a window of KDE
// Connect's own app, or in any other program, is an ordinary copy.
TEST(CaptureMonitor, CopiesFromOtherDevicesFollowTheirSettingSilentlyAndSkipTheIgnoreList) {
    struct Owner {
        const char* name;
        WindowProgram program;
        bool fromOtherDevice;
    };
    const QString gsconnectScript =
        QStringLiteral("/usr/share/gnome-shell/extensions/gsconnect@andyholmes.github.io/service/daemon.js");
    const QList<Owner> owners = {
        {"KDE Connect's daemon through a bare window",
         {{}, {}, 5100, QStringLiteral("kdeconnectd"), {QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/kdeconnectd")}},
         true},
        {"GSConnect's GTK window",
         {QStringLiteral("gsconnect"), QStringLiteral("Gsconnect"), 0, {}, {}}, true},
        {"GSConnect's daemon script in gjs",
         {{}, {}, 5300, QStringLiteral("gjs"), {QStringLiteral("gjs"), gsconnectScript}}, true},
        {"KDE Connect's app window",
         {QStringLiteral("kdeconnect-app"), QStringLiteral("kdeconnect.app"), 5400, QStringLiteral("kdeconnect-app"),
          {QStringLiteral("/usr/bin/kdeconnect-app")}},
         false},
        {"another gjs script",
         {{}, {}, 5500, QStringLiteral("gjs"), {QStringLiteral("gjs"), QStringLiteral("/usr/share/other/service/daemon.js")}},
         false},
        {"an editor",
         {QStringLiteral("mousepad"), QStringLiteral("Mousepad"), 5600, QStringLiteral("mousepad"), {QStringLiteral("mousepad")}},
         false},
    };
    const quint32 ownerWindow = 0x900001;
    for (const Owner& owner : owners) {
        MonitorFixture f;
        f.workspace.addWindowProgram(ownerWindow, owner.program);
        // The program in front is ignored: an ordinary copy is dropped.
        f.workspace.setFrontmostApplication(CaptureFixture::editor);
        f.ignoreApps.addIgnoreApp(CaptureFixture::editor.identifier, CaptureFixture::editor.name);
        f.ignoreApps.addIgnoreApp(QString::fromLatin1(AppIconProvider::syncedClipboardAppId), QStringLiteral("Listed"));
        InMemorySoundPlayer::playRequests = 0;

        SettingsStore::shared().setValue(SettingsKeys::saveRemoteClipboardContent, false);
        f.clipboard.setContent(CaptureFixture::text(QStringLiteral("setting off")), ownerWindow);
        ASSERT_TRUE(f.settle()) << owner.name;
        EXPECT_TRUE(f.history().isEmpty()) << owner.name;

        SettingsStore::shared().setValue(SettingsKeys::saveRemoteClipboardContent, true);
        f.clipboard.setContent(CaptureFixture::text(QStringLiteral("from phone")), ownerWindow);
        ASSERT_TRUE(f.settle()) << owner.name;
        const QList<ClipRecord> history = f.history();
        if (!owner.fromOtherDevice) {
            EXPECT_TRUE(history.isEmpty()) << owner.name;
            continue;
        }
        ASSERT_EQ(history.size(), 1) << owner.name;
        EXPECT_EQ(history[0].text, QStringLiteral("from phone")) << owner.name;
        EXPECT_EQ(history[0].sourceApp, QStringLiteral("Other Devices")) << owner.name;
        EXPECT_EQ(history[0].sourceAppId, QStringLiteral("com.bramblewick.pelu.universal-clipboard")) << owner.name;
        EXPECT_EQ(InMemorySoundPlayer::playRequests, 0) << owner.name;
        const QList<UsageEvent> events = f.usageEvents();
        ASSERT_EQ(events.size(), 1) << owner.name;
        EXPECT_EQ(events[0].sourceApp, QStringLiteral("Other Devices")) << owner.name;
    }
}

TEST(CaptureMonitor, CopyStatisticCarriesTheStoredKind) {
    MonitorFixture f;
    for (const QString& text : {QStringLiteral("https://example.com/a"), QStringLiteral("#FF8000")}) {
        f.clipboard.setContent(CaptureFixture::text(text), CaptureFixture::editor.window);
        ASSERT_TRUE(f.settle());
    }
    const QList<UsageEvent> events = f.usageEvents();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].contentType, ClipRecordType::link);
    EXPECT_EQ(events[1].contentType, ClipRecordType::color);
}

TEST(CaptureMonitor, TwoCopiesWithinOneIntervalGiveOneClipOfTheLaterContent) {
    MonitorFixture f;
    f.monitor.startMonitoring(0.2);
    QTest::qWait(20);
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("first")), CaptureFixture::editor.window);
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("second")), CaptureFixture::editor.window);
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.lastHandled == f.clipboard.changeCount(); }));
    QTest::qWait(250);
    const QList<ClipRecord> history = f.history();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].text, QStringLiteral("second"));
}

TEST(CaptureMonitor, AChangeWhileSamplingIsDroppedThenCapturedOnceAtTheNextPoll) {
    MonitorFixture f;
    int reads = 0;
    f.clipboard.setReadHook([&] {
        if (++reads == 1) {
            // Another copy lands while the first one is being read.
            f.clipboard.touch();
        }
    });
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("racing")), CaptureFixture::editor.window);
    f.monitor.startMonitoring(0.01);
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.history().size() == 1; }));
    QTest::qWait(100);  // further polls find nothing new
    EXPECT_EQ(f.history().size(), 1);
    EXPECT_EQ(f.monitor.lastChangeCount(), f.clipboard.changeCount());
}

// The X11 reader can see a new owner end a read before the change is
// counted; the reads after it then ask the new owner. Such a sample mixes two
// owners' content and is dropped: the new owner's content is captured once,
// when its change is counted.
TEST(CaptureMonitor, ASampleWhoseReadANewOwnerCutShortIsDropped) {
    MonitorFixture f;
    const ClipboardContent beta = {{QStringLiteral("UTF8_STRING"), "beta"}};
    int reads = 0;
    f.clipboard.setReadHook([&] {
        if (++reads == 1) {
            f.clipboard.takeOverMidRead(beta, CaptureFixture::terminal.window);
        }
    });
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("alpha")), CaptureFixture::editor.window);
    ASSERT_TRUE(f.settle());
    f.clipboard.countPendingChange();
    ASSERT_TRUE(f.handled());
    const QList<ClipRecord> history = f.history();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].text, QStringLiteral("beta"));
    EXPECT_EQ(history[0].sourceApp, QStringLiteral("Terminal"));
}

TEST(CaptureMonitor, ChangeBetweenThePollAndTheSampleIsNotCapturedTwice) {
    MonitorFixture f;
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("A")), CaptureFixture::editor.window);
    // The poll reads the count of A; just before the sample reads it, B arrives.
    f.clipboard.setBackgroundCountReadHook([&] {
        f.clipboard.setContent(CaptureFixture::text(QStringLiteral("B")), CaptureFixture::editor.window);
    });
    ASSERT_TRUE(f.settle());
    QTest::qWait(60);  // more polls
    const QList<ClipRecord> history = f.history();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].text, QStringLiteral("B"));
}

TEST(CaptureMonitor, FailedTextSaveEndsTheSnapshotWithoutRetry) {
    MonitorFixture f;
    f.monitor.setClipRecordStorageService(std::weak_ptr<ClipRecordStorageService>());
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("nowhere")), CaptureFixture::editor.window);
    ASSERT_TRUE(f.settle());
    EXPECT_TRUE(f.history().isEmpty());
    EXPECT_EQ(InMemorySoundPlayer::playRequests, 0);  // no store: no sound for text
}

TEST(CaptureMonitor, UndecodableImageFileFallsBackToAFilesClipFirst) {
    MonitorFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.png"));
    ASSERT_TRUE(pelutest::writeFile(path, "this is not a PNG"));
    f.clipboard.setContent({{QStringLiteral("text/uri-list"), QUrl::fromLocalFile(path).toEncoded() + "\r\n"},
                            {QStringLiteral("UTF8_STRING"), path.toUtf8()}},
                           CaptureFixture::editor.window);
    ASSERT_TRUE(f.settle());
    const QList<ClipRecord> history = f.history();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].type, ClipRecordType::files);
    const QList<FileRecord> files = f.queries.files(history[0].id);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].path, QFileInfo(path).canonicalFilePath());
    // The store measures the file in the background; let that end with the test.
    EXPECT_TRUE(pelutest::waitUntil([&] { return f.queries.files(history[0].id).value(0).size == 17; }));
    ASSERT_EQ(f.usageEvents().size(), 1);
    EXPECT_EQ(pelutest::elementOrFail(f.usageEvents(), 0, QStringLiteral("usage events")).contentType, ClipRecordType::files);
}

TEST(CaptureMonitor, StartTwiceKeepsOnePollerAndAStartAfterAStopCapturesWhatChanged) {
    MonitorFixture f;
    f.monitor.startMonitoring(0.01);
    f.monitor.startMonitoring(0.01);
    f.monitor.stopMonitoring();
    f.monitor.stopMonitoring();
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("while stopped")), CaptureFixture::editor.window);
    QTest::qWait(50);
    EXPECT_TRUE(f.history().isEmpty());
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.history().size(), 1);
    EXPECT_EQ(pelutest::elementOrFail(f.history(), 0, QStringLiteral("history")).text, QStringLiteral("while stopped"));
}

namespace {

// Takes every ".mp4" file for a video, without looking inside.
class Mp4Enrichment : public LinkMediaEnrichment {
public:
    bool canGenerateThumbnail(const QString& filePath) const override { return filePath.endsWith(QLatin1String(".mp4")); }
    VideoThumbnailResult makeThumbnail(const QString&) override { return {}; }
    std::optional<WebpageMetadata> webpageMetaViaURLSession(const QString&) override { return std::nullopt; }
    std::optional<WebpageMetadata> webpageMetaViaWebview(const QString&, double) override { return std::nullopt; }
};

}  // namespace

TEST(CaptureMonitor, CopyStatisticOfFilesTellsOneVideoFromOtherLists) {
    MonitorFixture f;
    auto enrichment = std::make_shared<Mp4Enrichment>();
    f.clips->setLinkMediaEnrichment(enrichment);
    f.monitor.setLinkMediaEnrichment(enrichment);
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("one.mp4"));
    const QString two = dir.filePath(QStringLiteral("two.mp4"));
    for (const QString& path : {one, two}) {
        ASSERT_TRUE(pelutest::writeFile(path, "v"));
    }
    const auto uris = [](const QStringList& paths) {
        QByteArray list;
        for (const QString& path : paths) {
            list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
        }
        return ClipboardContent{{QStringLiteral("text/uri-list"), list}};
    };
    for (const QStringList& paths : {QStringList{one}, QStringList{one, two}, QStringList{dir.path()}}) {
        f.clipboard.setContent(uris(paths), CaptureFixture::editor.window);
        ASSERT_TRUE(f.settle());
    }
    const QList<UsageEvent> events = f.usageEvents();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].contentType, ClipRecordType::video);
    EXPECT_EQ(events[1].contentType, ClipRecordType::files);
    EXPECT_EQ(events[2].contentType, ClipRecordType::files);
    // The store's background jobs (sizes, the video cover) end with the test.
    const QList<ClipRecord> history = f.history();
    EXPECT_TRUE(pelutest::waitUntil([&] {
        return std::all_of(history.begin(), history.end(), [&](const ClipRecord& clip) {
            const QList<FileRecord> files = f.queries.files(clip.id);
            return std::all_of(files.begin(), files.end(), [&](const FileRecord& file) {
                return file.size > 0 && (clip.type != ClipRecordType::video || file.videoMetadata.has_value());
            });
        });
    }));
}

// A copy whose answer is above the limit is not read into a clip; the user is
// told, and the next copy is captured as usual.
TEST(CaptureMonitor, ACopyAboveTheSizeLimitIsNotCapturedAndTheUserIsTold) {
    MonitorFixture f;
    QCoreApplication::processEvents();  // no notice of an earlier test on its way
    QSignalSpy notices(&TrayNotices::shared(), &TrayNotices::notice);
    f.monitor.startMonitoring(0.01);
    {
        const QByteArray huge(Clipboard::maximumAnswerSize + 1, 'x');
        f.clipboard.setContent({{QStringLiteral("UTF8_STRING"), huge}, {QStringLiteral("text/plain"), huge}},
                               CaptureFixture::editor.window);
    }
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.lastHandled == f.clipboard.changeCount(); }));
    ASSERT_TRUE(pelutest::waitUntil([&] { return notices.count() == 1; }));
    EXPECT_EQ(f.history().size(), 0);
    EXPECT_EQ(notices[0][1].toString(), TrayNotices::oversizedCopyMessage());
    EXPECT_TRUE(notices[0][1].toString().contains(QStringLiteral("64 MB"))) << notices[0][1].toString().toStdString();
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("small again")), CaptureFixture::editor.window);
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.history().size() == 1; }));
    EXPECT_EQ(pelutest::elementOrFail(f.history(), 0, QStringLiteral("history")).text, QStringLiteral("small again"));
    EXPECT_EQ(notices.count(), 1);
}

// A copy is taken as soon as the clipboard reports it, not at the next poll,
// so copies in quick succession from an owner slow to answer are all kept; and
// a copy made while the one before is being stored is taken right after it,
// even when no report of it arrives. The poll is set far off so that only
// these two paths can take anything.
TEST(CaptureMonitor, CopiesAreTakenWhenReportedAndRightAfterStoringWithoutWaitingForThePoll) {
    MonitorFixture f;
    f.clipboard.setReportsChanges(true);
    f.clipboard.setReadHook([] { QThread::msleep(120); });
    f.monitor.startMonitoring(3600);
    for (int i = 1; i <= 3; ++i) {
        f.clipboard.setContent(CaptureFixture::text(QStringLiteral("copy %1").arg(i)), CaptureFixture::editor.window);
        ASSERT_TRUE(pelutest::waitUntil([&] { return f.lastHandled == f.clipboard.changeCount(); }))
            << "copy " << i << " was not taken on the clipboard's report";
    }

    // Copy 5 lands the moment copy 4 is committed, before the monitor is done
    // with it, and the clipboard says nothing about it. The commits are told
    // on the main thread, where the monitor's continuation of the write runs
    // too: mostly after the notice, but at once, ahead of it, when the write
    // had ended before the monitor could hang its continuation on it (a busy
    // machine). Copy 5 then lands after the storing, which is not what this
    // test is about, and the pair is made again with new texts. Once
    // disarmed, the handler touches nothing of the test, also while the
    // fixture goes away at the end.
    QStringList expected = {QStringLiteral("copy 1"), QStringLiteral("copy 2"), QStringLiteral("copy 3")};
    bool landedWhileStoring = false;
    for (int attempt = 1; attempt <= 20 && !landedWhileStoring; ++attempt) {
        const QString suffix = attempt == 1 ? QString() : QStringLiteral(" (%1)").arg(attempt);
        const ClipboardContent fourth = CaptureFixture::text(QStringLiteral("copy 4") + suffix);
        const ClipboardContent fifth = CaptureFixture::text(QStringLiteral("copy 5") + suffix);
        auto armed = std::make_shared<std::atomic<bool>>(true);
        auto monitorWasDone = std::make_shared<std::atomic<bool>>(false);
        const QMetaObject::Connection connection = QObject::connect(
            &StoreChangeNotifier::shared(), &StoreChangeNotifier::committed, &f.monitor,
            [&f, fourth, fifth, armed, monitorWasDone] {
                if (armed->load() && f.clipboard.content() == fourth && armed->exchange(false)) {
                    monitorWasDone->store(f.lastHandled == f.clipboard.changeCount());
                    f.clipboard.setReportsChanges(false);
                    f.clipboard.setContent(fifth, CaptureFixture::editor.window);
                }
            },
            Qt::DirectConnection);
        f.clipboard.setReportsChanges(true);
        f.clipboard.setContent(fourth, CaptureFixture::editor.window);
        expected << QStringLiteral("copy 4") + suffix;
        ASSERT_TRUE(pelutest::waitUntil([&] { return !armed->load() && f.history().size() >= expected.size(); }));
        QObject::disconnect(connection);
        landedWhileStoring = !monitorWasDone->load();
        if (landedWhileStoring) {
            expected << QStringLiteral("copy 5") + suffix;
            ASSERT_TRUE(pelutest::waitUntil([&] { return f.history().size() == expected.size(); }));
        } else {
            ASSERT_TRUE(pelutest::waitUntil([&] { return f.lastHandled == f.clipboard.changeCount() - 1; }));
        }
    }
    ASSERT_TRUE(landedWhileStoring) << "copy 5 never landed before the monitor was done with copy 4";
    QStringList texts;
    for (const ClipRecord& record : f.history()) {
        texts.prepend(record.text.value_or(QString()));
    }
    EXPECT_EQ(texts.join(u'|').toStdString(), expected.join(u'|').toStdString());
}

// A clipboard that reports its changes is not polled while nothing happens, so
// an idle process sleeps; one that cannot report is polled at the interval.
TEST(CaptureMonitor, PollsOnlyAClipboardThatCannotReportItsChanges) {
    for (const bool reports : {true, false}) {
        MonitorFixture f;
        f.clipboard.setReportsChanges(reports);
        f.monitor.startMonitoring(0.01);
        f.clipboard.setContent(CaptureFixture::text(QStringLiteral("one")), CaptureFixture::editor.window);
        ASSERT_TRUE(pelutest::waitUntil([&] { return f.history().size() == 1; })) << reports;
        ASSERT_TRUE(pelutest::waitUntil([&] { return f.lastHandled == f.clipboard.changeCount(); }));
        const int reads = f.clipboard.changeCountReads();
        if (reports) {
            QTest::qWait(150);  // fifteen intervals
            EXPECT_LE(f.clipboard.changeCountReads(), reads + 1);
            // ...and the next copy is still taken at once.
            f.clipboard.setContent(CaptureFixture::text(QStringLiteral("two")), CaptureFixture::editor.window);
            EXPECT_TRUE(pelutest::waitUntil([&] { return f.history().size() == 2; }));
        } else {
            EXPECT_TRUE(pelutest::waitUntil([&] { return f.clipboard.changeCountReads() >= reads + 5; }));
        }
    }
}
