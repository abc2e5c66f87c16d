/*
 * Follows a paste from the stored clip to the keys sent to the target application. PasteService
 * hands the focus back through FakeHandOff, writes the clip and a marker to the in-memory
 * clipboard, waits for the target to come forward, sends the keys and then records the paste. The
 * hand-off and the write are done when paste() returns; the keys and the records follow later, so
 * the tests wait for those. Other tests check the content written for each kind of clip, the cases
 * where a paste ends early, and the choice of keys and PRIMARY selection for terminals.
 */
#include "Platform/Clipboard/PrimarySelection.h"
#include "Services/Paste/PasteFocusHandOff.h"
#include "Services/Paste/AccessibilityPermissionService.h"
#include "Services/Paste/PasteService.h"
#include "Utils/ClipboardData/ClipboardMarker.h"
#include "support/Reads.h"
#include "support/TestEnvironment.h"
#include "unit/Capture/CaptureTestSupport.h"
#include "unit/Shell/ShellTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The window manager's side of a paste, recorded.
class FakeHandOff : public QObject, public PasteFocusHandOff {
public:
    explicit FakeHandOff(InMemoryWorkspace& workspace) : workspace_(workspace) {}

    std::optional<RunningApplication> previousActiveAppBeforeShow() const override { return previous; }
    void disableKeyWindowForPaste() override { calls << QStringLiteral("disable"); }
    void hideForPaste() override { calls << QStringLiteral("hide"); }
    // The call is noted even when nothing comes forward, so a test can tell a request for focus
    // from a change of focus. With activates off, or with no previous application, the front
    // application stays as it was.
    void focusOnPasteTargetApp() override {
        calls << QStringLiteral("focus");
        if (previous && activates) {
            workspace_.activate(*previous);
        }
    }
    void restoreKeyWindowAfterPaste() override { calls << QStringLiteral("restore"); }

    // Left empty, it stands for a panel that was opened with no application to go back to.
    std::optional<RunningApplication> previous;
    bool activates = true;
    QStringList calls;

private:
    InMemoryWorkspace& workspace_;
};

struct PasteFixture : CaptureFixture {
    PasteService service;
    // workspace belongs to the base class and so exists before this member takes a reference to
    // it.
    FakeHandOff handOff{workspace};

    PasteFixture() {
        service.setMainWindowManager(&handOff);
        service.setUsageStatsStorageService(usage);
        service.setClipRecordStorageService(clips);
        // The editor is remembered while the terminal is in front, so a paste into the editor has
        // to change the front application before the keys go out.
        handOff.previous = CaptureFixture::editor;
        workspace.setFrontmostApplication(CaptureFixture::terminal);
    }

    // Goes through the real store and reads the record back, because the paste count is later
    // raised on the stored row, found by its id. result() blocks until the write is done, so the
    // record can be read at once.
    ClipRecord stored(const QString& text) {
        const QUuid id = clips->addText(ClipRecordSource{QStringLiteral("Editor"), QStringLiteral("org.example.Editor")},
                                        text, false)
                             .result()
                             .value();
        return pelutest::storedRecord(queries, id);
    }

    QString clipboardText() {
        // A clipboard without text/plain gives an empty string here, so a failed write shows up as
        // a mismatch and not as a crash.
        return QString::fromUtf8(clipboard.data(QStringLiteral("text/plain")).value_or(QByteArray()));
    }
    bool marked() { return ClipboardMarker::hasMarker(clipboard); }
};

// A record that was never stored: enough for writers and conversions, but there is no row on which
// a paste could be counted.
ClipRecord record(ClipRecordType type) {
    ClipRecord r = ClipRecord::create(type);
    return r;
}

}  // namespace

TEST(CapturePaste, DirectPasteHandsFocusBackWritesRecordsAndSendsTheKeys) {
    PasteFixture f;
    const ClipRecord clip = f.stored(QStringLiteral("pasted text"));
    f.service.paste(clip);
    // The write happens at once, behind the hand-off.
    EXPECT_EQ(f.handOff.calls, (QStringList{QStringLiteral("disable"), QStringLiteral("hide"), QStringLiteral("focus")}));
    EXPECT_EQ(f.clipboardText(), QStringLiteral("pasted text"));
    EXPECT_TRUE(f.marked());
    // paste() has already returned; waiting here lets the activation check and the keys run. By
    // then the key window has been restored as well, which the next line checks.
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.keys.pasteShortcutCount() == 1; }));
    EXPECT_EQ(f.handOff.calls.last(), QStringLiteral("restore"));
    // The count is written after the keys have gone out, so it is polled. A failed read only means
    // another try, as read is tested before it is used.
    ASSERT_TRUE(pelutest::waitUntil([&] { const auto read = f.queries.record(clip.id); return read && read->pasteCount == 1; }));
    const ClipRecord after = pelutest::storedRecord(f.queries, clip.id);
    EXPECT_GE(after.lastPasteAt, clip.lastPasteAt);
    // A paste changes the count and the time of the last paste but not the render revision, so
    // whatever is drawn from that revision stays valid.
    EXPECT_EQ(after.renderRevisionValue(), clip.renderRevisionValue());
    const QList<UsageEvent> events = f.usageEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].type, UsageEventType::paste);
    EXPECT_EQ(events[0].targetApp, QStringLiteral("Editor"));
    EXPECT_EQ(events[0].targetAppId, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(events[0].recordID, clip.id);
}

TEST(CapturePaste, KeysGoOutAfterThirtyChecksWhenTheTargetNeverComesForward) {
    PasteFixture f;
    // The terminal stays in front for the whole test, so each activation check fails and the
    // service has to give up waiting by itself.
    f.handOff.activates = false;
    QElapsedTimer timer;
    timer.start();
    f.service.paste(f.stored(QStringLiteral("x")));
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.keys.pasteShortcutCount() == 1; }));
    // Thirty checks in 280 ms would be a little over 9 ms apart. This is a lower bound only, so a
    // slow machine cannot break it.
    EXPECT_GE(timer.elapsed(), 280);
}

TEST(CapturePaste, NoRememberedTargetSkipsTheWaitAndRecordsNoTarget) {
    PasteFixture f;
    f.handOff.previous.reset();
    const ClipRecord clip = f.stored(QStringLiteral("x"));
    // Has to exist before the paste to catch its messages. The two checks below look for the
    // service's own log texts, so rewording those texts means changing them here too.
    LogCapture log;
    f.service.paste(clip);
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.keys.pasteShortcutCount() == 1; }));
    // Nothing was waited for: the keys went out without a single activation check.
    EXPECT_TRUE(log.contains(QStringLiteral("跳过激活检查")));
    EXPECT_FALSE(log.contains(QStringLiteral("等待目标应用激活")));
    ASSERT_TRUE(pelutest::waitUntil([&] { const auto read = f.queries.record(clip.id); return read && read->pasteCount == 1; }));
    const QList<UsageEvent> events = f.usageEvents();
    ASSERT_EQ(events.size(), 1);
    // The paste itself is still recorded; only the target's name and identifier are absent.
    EXPECT_FALSE(events[0].targetApp.has_value());
    EXPECT_FALSE(events[0].targetAppId.has_value());
}

TEST(CapturePaste, WithoutKeysTheClipIsCopiedOnlyAndNothingIsRecorded) {
    // Whether the user chose Copy or Paste to App, a paste that cannot send
    // keys leaves the clip on the clipboard; closing the prompt does nothing.
    struct Case {
        const char* name;
        PastePermissionChoice answer;
        bool copied;
        int guides;
    };
    const Case cases[] = {
        {"copy chosen", PastePermissionChoice::copyToClipboard, true, 0},
        {"paste chosen", PastePermissionChoice::directPaste, true, 1},
        {"prompt closed", PastePermissionChoice::dismissed, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteFixture f;
        f.keys.setAvailable(false);
        int guides = 0;
        // The first function answers the prompt in the user's place, and the second counts how
        // often the guide to the permission is opened. Only the choice to paste is expected to
        // open it.
        AccessibilityPermissionService permission(
            PastePermissionAccess::live(), [&] { return c.answer; }, [&] { ++guides; });
        AccessibilityPermissionService::setShared(&permission);
        const ClipRecord clip = f.stored(QStringLiteral("copy only"));
        f.service.paste(clip);
        // Taken out again at once, because permission is a local of this loop pass and the shared
        // pointer must not outlive it.
        AccessibilityPermissionService::setShared(nullptr);
        // Compares two truth values, so the same line demands the text where it should be copied
        // and its absence where the prompt was closed.
        EXPECT_EQ(f.clipboardText() == QStringLiteral("copy only"), c.copied);
        EXPECT_EQ(f.marked(), c.copied);
        EXPECT_EQ(guides, c.guides);
        // The decision falls before the hand-off starts: the panel is neither hidden nor stripped
        // of its key window.
        EXPECT_TRUE(f.handOff.calls.isEmpty());
        // Keys would go out late, after paste() has returned. The pause runs the event loop so
        // that a wrong keystroke has time to appear before the count is checked.
        QTest::qWait(50);
        EXPECT_EQ(f.keys.pasteShortcutCount(), 0);
        EXPECT_EQ(pelutest::storedRecord(f.queries, clip.id).pasteCount, 0);
        EXPECT_TRUE(f.usageEvents().isEmpty());
    }
}

TEST(CapturePaste, FailedWriteInADirectPasteSendsNoKeysAndRestoresTheKeyWindow) {
    PasteFixture f;
    f.clipboard.setRefusesWrites(true);
    const ClipRecord clip = f.stored(QStringLiteral("refused"));
    f.service.paste(clip);
    EXPECT_FALSE(f.marked());
    // The write fails when the hand-off has already begun, so the key window has to be given back
    // on this path too, or it would stay disabled.
    EXPECT_EQ(f.handOff.calls.last(), QStringLiteral("restore"));
    QTest::qWait(50);
    EXPECT_EQ(f.keys.pasteShortcutCount(), 0);
    EXPECT_EQ(pelutest::storedRecord(f.queries, clip.id).pasteCount, 0);
}

TEST(CapturePaste, PlainTextPasteOfRichTextWritesOnlyItsTextAndCountsForTheClip) {
    PasteFixture f;
    const QUuid id = f.clips->addCapturedText(ClipRecordSource{QStringLiteral("E"), QStringLiteral("e")},
                                              QStringLiteral("bold words"), QStringLiteral("{\\rtf1 \\b bold\\b0  words}"),
                                              RichTextFormat::rtf)
                         .result()
                         ->recordID;
    const ClipRecord clip = pelutest::storedRecord(f.queries, id);
    ASSERT_EQ(clip.type, ClipRecordType::richText);
    f.service.pasteAsPlainText(clip);
    const QStringList types = f.clipboard.types();
    // An exact match: with text/rtf still on offer, the target could choose the styled form.
    EXPECT_EQ(types, (QStringList{QStringLiteral("text/plain"), ClipboardMarker::markerType()}));
    EXPECT_EQ(f.clipboardText(), QStringLiteral("bold words"));
    ASSERT_TRUE(pelutest::waitUntil([&] { const auto read = f.queries.record(id); return read && read->pasteCount == 1; }));
    ASSERT_EQ(f.usageEvents().size(), 1);
    // The event carries the type of the clip, not of what was written, so this paste counts as
    // rich text although only plain text went out.
    EXPECT_EQ(pelutest::elementOrFail(f.usageEvents(), 0, QStringLiteral("usage events")).contentType, ClipRecordType::richText);
}

TEST(CapturePaste, PlainTextPasteOfAnImageDoesNothing) {
    PasteFixture f;
    f.service.pasteAsPlainText(record(ClipRecordType::image));
    // Refused before anything begins, so neither the clipboard nor the focus is touched.
    EXPECT_EQ(f.clipboard.writeCount(), 0);
    EXPECT_TRUE(f.handOff.calls.isEmpty());
}

TEST(CapturePaste, WritersOfferEachKindInItsTypesFollowedByTheMarker) {
    PasteFixture f;
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("pic.png"));
    const QString jpg = dir.filePath(QStringLiteral("pic.jpg"));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The images are real files, since the JPEG clip is also offered as PNG and has to be decoded
    // for that.
    ASSERT_TRUE(image.save(png));
    ASSERT_TRUE(image.save(jpg));
    // The space in the name shows which forms are escaped: it stays a space in text/plain and
    // becomes %20 in the file addresses.
    const QString a = dir.filePath(QStringLiteral("a b.txt"));
    QFile(a).open(QIODevice::WriteOnly);

    struct Case {
        ClipRecord clip;
        QStringList types;
    };
    ClipRecord text = record(ClipRecordType::color);
    text.text = QStringLiteral("#FF8000");
    ClipRecord rtf = record(ClipRecordType::richText);
    rtf.richText = QStringLiteral("{\\rtf1 x}");
    rtf.text = QStringLiteral("x");
    ClipRecord html = record(ClipRecordType::richText);
    html.richText = QStringLiteral("<b>x</b>");
    html.richTextFormat = RichTextFormat::html;
    html.text = QStringLiteral("x");
    ClipRecord pngClip = record(ClipRecordType::image);
    pngClip.imageFilePath = png;
    ClipRecord jpgClip = record(ClipRecordType::image);
    jpgClip.imageFilePath = jpg;
    ClipRecord files = record(ClipRecordType::files);
    files.files = QList<FileRecord>{FileRecord(QUuid::createUuid(), a, 0, QDateTime::currentDateTime(), false),
                                    FileRecord(QUuid::createUuid(), dir.filePath(QStringLiteral("gone")), 0,
                                               QDateTime::currentDateTime(), false)};
    const QString marker = ClipboardMarker::markerType();
    // The lists are compared in order, so the sequence of the types counts as well, with the
    // marker at the end. The files case must stay last, because the checks after the loop read
    // what it left on the clipboard.
    const QList<Case> cases = {
        {text, {QStringLiteral("text/plain"), marker}},
        {rtf, {QStringLiteral("text/rtf"), QStringLiteral("text/plain"), marker}},
        {html, {QStringLiteral("text/html"), QStringLiteral("text/plain"), marker}},
        {pngClip, {QStringLiteral("image/png"), marker}},
        {jpgClip, {QStringLiteral("image/png"), QStringLiteral("image/jpeg"), marker}},
        {files,
         {QStringLiteral("text/uri-list"), QStringLiteral("x-special/gnome-copied-files"),
          QStringLiteral("x-special/mate-copied-files"), QStringLiteral("text/plain"), marker}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(f.service.copyToClipboard(c.clip)) << rawValue(c.clip.type).toStdString();
        EXPECT_EQ(f.clipboard.types(), c.types) << rawValue(c.clip.type).toStdString();
        EXPECT_EQ(f.clipboard.data(marker), QByteArray("pelu"));
    }
    EXPECT_EQ(f.clipboardText(), a);  // the missing file is left out
    EXPECT_EQ(pelutest::readOrFail(f.clipboard.data(QStringLiteral("text/uri-list")), QStringLiteral("text/uri-list")), QUrl::fromLocalFile(a).toEncoded() + "\r\n");
    // GNOME's form, and the same body under MATE's name, the one Caja reads.
    for (const QString& type : {QStringLiteral("x-special/gnome-copied-files"), QStringLiteral("x-special/mate-copied-files")}) {
        // Here the word copy takes the first line and the address follows without a line end.
        EXPECT_EQ(pelutest::readOrFail(f.clipboard.data(type), type), "copy\n" + QUrl::fromLocalFile(a).toEncoded());
    }
}

TEST(CapturePaste, ClipsWithoutTheirContentLeaveTheClipboardUntouched) {
    PasteFixture f;
    // Puts content in place without counting as a write, so the count of 0 below speaks for the
    // service alone.
    f.clipboard.setContent(CaptureFixture::text(QStringLiteral("previous")));
    QTemporaryDir dir;
    ClipRecord goneImage = record(ClipRecordType::image);
    goneImage.imageFilePath = dir.filePath(QStringLiteral("gone.png"));
    ClipRecord goneFiles = record(ClipRecordType::video);
    goneFiles.files = QList<FileRecord>{FileRecord(QUuid::createUuid(), dir.filePath(QStringLiteral("gone.mp4")), 0,
                                                   QDateTime::currentDateTime(), false)};
    // Four records have no content at all; the last two name files that do not exist. Both kinds
    // must be refused alike.
    for (const ClipRecord& clip : {record(ClipRecordType::text), record(ClipRecordType::image),
                                   record(ClipRecordType::files), record(ClipRecordType::richText), goneImage, goneFiles}) {
        EXPECT_FALSE(f.service.copyToClipboard(clip)) << rawValue(clip.type).toStdString();
    }
    EXPECT_EQ(f.clipboard.writeCount(), 0);
    // The old content has to survive, so a writer must find out that it has nothing to offer
    // before it clears the clipboard.
    EXPECT_EQ(f.clipboard.content(), CaptureFixture::text(QStringLiteral("previous")));
}

TEST(CapturePaste, PlainTextContentPerKind) {
    ClipRecord files = record(ClipRecordType::files);
    files.files = QList<FileRecord>{FileRecord(QUuid::createUuid(), QStringLiteral("/a"), 0, QDateTime(), false),
                                    FileRecord(QUuid::createUuid(), QStringLiteral("/b c"), 0, QDateTime(), false)};
    // Paths are joined by line feeds and written as they are, with no escape for the space and no
    // trailing line feed.
    EXPECT_EQ(PasteService::plainTextContent(files), QStringLiteral("/a\n/b c"));
    // A files clip without records gives no value rather than an empty text, so callers can tell
    // that there is nothing to paste.
    EXPECT_FALSE(PasteService::plainTextContent(record(ClipRecordType::files)));
    EXPECT_FALSE(PasteService::plainTextContent(record(ClipRecordType::image)));
    ClipRecord rich = record(ClipRecordType::richText);
    rich.text = QStringLiteral("plain");
    rich.richText = QStringLiteral("<b>plain</b>");
    EXPECT_EQ(PasteService::plainTextContent(rich), QStringLiteral("plain"));
}

namespace {

// Keeps what Pelu puts in the PRIMARY selection.
struct RecordingPrimarySelection : PrimarySelection {
    // Kept in order, so a test can check both how often the selection was written and with what.
    QList<ClipboardContent> writes;
    bool write(const ClipboardContent& content) override {
        writes.append(content);
        return true;
    }
};

}  // namespace

TEST(CapturePaste, TerminalsInFrontGetThePasteKeysTheyUnderstand) {
    const struct {
        RunningApplication target;
        PasteKeystroke keys;
        bool ownsPrimary;
    } cases[] = {
        // xterm pastes the PRIMARY selection on Shift+Insert: it gets the clip too.
        {{QStringLiteral("XTerm"), QStringLiteral("debian-xterm"), 5100, 0x800001, QStringLiteral("XTerm")},
         PasteKeystroke::shiftInsert, true},
        // urxvt behind a desktop entry of the user's own: known by its window class.
        {{QStringLiteral("Work shell"), QStringLiteral("work-shell"), 5200, 0x810001, QStringLiteral("URxvt")},
         PasteKeystroke::shiftInsert, true},
        {{QStringLiteral("LXTerminal"), QStringLiteral("lxterminal"), 5300, 0x820001, QStringLiteral("Lxterminal")},
         PasteKeystroke::controlShiftV, false},
        {{QStringLiteral("Konsole"), QStringLiteral("org.kde.konsole"), 5400, 0x830001, QStringLiteral("konsole")},
         PasteKeystroke::controlShiftV, false},
        {{QStringLiteral("kitty"), QStringLiteral("kitty"), 5500, 0x840001, QStringLiteral("kitty")},
         PasteKeystroke::controlShiftV, false},
        {CaptureFixture::editor, PasteKeystroke::controlV, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.identifier.toStdString());
        RecordingPrimarySelection primary;
        PrimarySelection::setShared(&primary);
        // Built anew for each target, so the keystroke count starts from 0 and the stored text
        // belongs to this case alone.
        PasteFixture f;
        // Makes the target known to the workspace before the hand-off activates it.
        f.workspace.addApplication(c.target);
        f.handOff.previous = c.target;
        f.service.paste(f.stored(QStringLiteral("make install")));
        ASSERT_TRUE(pelutest::waitUntil([&] { return f.keys.pasteShortcutCount() == 1; }));
        EXPECT_EQ(f.keys.lastKeystroke(), c.keys);
        if (c.ownsPrimary) {
            ASSERT_EQ(primary.writes.size(), 1);
            // The same content as the clipboard: the text and our marker.
            EXPECT_EQ(primary.writes[0], f.clipboard.content());
        } else {
            // For targets that paste from the clipboard the PRIMARY selection is left alone, so
            // text the user has selected elsewhere is not replaced.
            EXPECT_TRUE(primary.writes.isEmpty());
        }
        // Clears the shared pointer before primary goes out of scope at the end of the pass.
        PrimarySelection::setShared(nullptr);
    }
}

TEST(CapturePaste, TheKeysFollowTheWindowThatReceivesThem) {
    // The panel remembered an editor, but a terminal is in front when the keys go out.
    PasteFixture f;
    const RunningApplication xterm{QStringLiteral("XTerm"), QStringLiteral("debian-xterm"), 5100, 0x800001,
                                   QStringLiteral("XTerm")};
    f.workspace.addApplication(xterm);
    // The fixture still remembers the editor, but the hand-off no longer brings it forward, so
    // xterm is in front when the checks run out.
    f.handOff.activates = false;
    f.workspace.setFrontmostApplication(xterm);
    RecordingPrimarySelection primary;
    PrimarySelection::setShared(&primary);
    f.service.paste(f.stored(QStringLiteral("ls")));
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.keys.pasteShortcutCount() == 1; }));
    // Going by the remembered editor would give controlV. The keys are therefore chosen from the
    // front application when they are sent, and the PRIMARY selection follows the same choice.
    EXPECT_EQ(f.keys.lastKeystroke(), PasteKeystroke::shiftInsert);
    EXPECT_EQ(primary.writes.size(), 1);
    PrimarySelection::setShared(nullptr);
}
