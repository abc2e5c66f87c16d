#include "Services/Capture/ClipboardMonitor.h"
#include "Services/Capture/SoundEffectService.h"
#include "support/TestFiles.h"
#include "unit/Capture/MonitoredCapture.h"

#include <gtest/gtest.h>

// When a program quits, the desktop's clipboard manager takes over what it
// copied. Only the manager bringing back the content captured last is passed
// over, and so is the manager bringing back what an ignored program copied;
// the user copying that content again, the manager bringing anything else,
// and another program bringing the same content are copies.
TEST(CaptureClipboardManager, TakingOverTheLastCaptureIsNoCopyButEverythingElseIs) {
    MonitoredCapture f;
    SoundEffectService sound;
    f.monitor.setSoundEffectService(&sound);
    constexpr quint32 manager = 0x900001;
    f.clipboard.setClipboardManager(manager);
    const quint32 editor = CaptureFixture::editor.window;
    const quint32 terminal = CaptureFixture::terminal.window;
    const ClipboardContent draft = CaptureFixture::text(QStringLiteral("draft"));
    const ClipboardContent rich = {{QStringLiteral("text/plain"), "draft"}, {QStringLiteral("text/html"), "<b>draft</b>"}};
    const ClipboardContent picture = {
        {QStringLiteral("image/png"), pelutest::encodedImage({12, 8}, QColor(200, 40, 40), "png")}};
    const ClipboardContent other = CaptureFixture::text(QStringLiteral("other"));
    const ClipboardContent secret = CaptureFixture::text(QStringLiteral("hunter2"));
    f.ignoreApps.addIgnoreApp(CaptureFixture::vault.identifier, CaptureFixture::vault.name);

    struct Step {
        const char* name;
        ClipboardContent content;
        quint32 owner;
        int clips;  // clips, copy events and copy sounds after the step
    };
    const Step steps[] = {
        {"the editor copies", draft, editor, 1},
        {"the editor quits, the manager takes it over", draft, manager, 1},
        {"the user copies the same text again", draft, editor, 2},
        {"that editor quits too", draft, manager, 2},
        {"the same words with a companion", rich, editor, 3},
        {"handed over with the companion", rich, manager, 3},
        {"the manager brings back an older content", draft, manager, 4},
        {"an image is copied", picture, terminal, 5},
        {"the image is handed over", picture, manager, 5},
        {"the manager brings other content", other, manager, 6},
        {"another program takes the same content", other, terminal, 7},
        {"an ignored program copies", secret, CaptureFixture::vault.window, 7},
        {"it quits, the manager takes it over", secret, manager, 7},
        {"the user copies those words elsewhere", secret, editor, 8},
    };
    f.monitor.startMonitoring(0.01);
    for (const Step& step : steps) {
        f.clipboard.setContent(step.content, step.owner);
        ASSERT_TRUE(f.handled()) << step.name;
        EXPECT_EQ(f.queries.historyCount(), step.clips) << step.name;
        EXPECT_EQ(f.usageEvents().size(), step.clips) << step.name;
        EXPECT_EQ(InMemorySoundPlayer::playRequests, step.clips) << step.name;
    }
}

// A VTE terminal takes the clipboard once more with what it copied as a tab
// or window of it closes (the manager takes it over after the last window),
// and the primary selection with it while it holds that. That is no copy: the
// same program taking the same content again right after its own copy, with
// the primary selection right after it, or once the window it had in front
// then has closed and no other window of it is in front. Copying again while
// that window is open, copying again in a second window after the first
// closed, other content, another program, a program that had no window in
// front, and a program that lost the clipboard in between all make clips.
TEST(CaptureClipboardManager, ATerminalTakingItsCopyAgainAsItsWindowClosesIsNoCopy) {
    constexpr quint32 manager = 0x900001;
    constexpr quint32 terminalClipboard = 0x700020;  // the terminal's window that owns the clipboard
    constexpr quint32 terminalWindow = 0x700001;
    constexpr quint32 otherTerminalWindow = 0x700002;
    const quint32 editorWindow = CaptureFixture::editor.window;
    const quint32 vaultWindow = CaptureFixture::vault.window;
    // One editor process with two windows (as Mousepad keeps every window in one).
    constexpr quint32 editorClipboard = 0x600020;
    constexpr quint32 firstEditorWindow = 0x600001;
    constexpr quint32 secondEditorWindow = 0x600002;
    const ClipboardContent line = CaptureFixture::text(QStringLiteral("ls -la /srv"));
    const ClipboardContent other = CaptureFixture::text(QStringLiteral("other"));
    const ClipboardContent secret = CaptureFixture::text(QStringLiteral("hunter2"));

    struct Step {
        ClipboardContent content;
        quint32 owner;
        quint32 front;   // the window in front as the change is made
        quint32 closed;  // a window closed right before the change (0: none)
        int clips;       // clips, copy events and copy sounds after the step
        bool primaryToo = false;  // the owner takes the primary selection right after the change
    };
    struct Case {
        const char* name;
        QList<Step> steps;
    };
    const Case cases[] = {
        {"the window closes, the terminal takes its copy again, the manager takes it over",
         {{line, terminalClipboard, terminalWindow, 0, 1},
          {line, terminalClipboard, 0, terminalWindow, 1},
          {line, manager, 0, 0, 1}}},
        {"copied again while the window is open, then closed",
         {{line, terminalClipboard, terminalWindow, 0, 1},
          {line, terminalClipboard, terminalWindow, 0, 2},
          {line, terminalClipboard, 0, terminalWindow, 2},
          {line, manager, 0, 0, 2}}},
        {"the same words copied in another window of the terminal",
         {{line, terminalClipboard, terminalWindow, 0, 1},
          {line, terminalClipboard, otherTerminalWindow, 0, 2},
          {line, terminalClipboard, 0, otherTerminalWindow, 2}}},
        {"other content as the window closes",
         {{line, terminalClipboard, terminalWindow, 0, 1},
          {other, terminalClipboard, 0, terminalWindow, 2}}},
        {"another program takes the same content as the window closes",
         {{line, terminalClipboard, terminalWindow, 0, 1},
          {line, editorWindow, editorWindow, terminalWindow, 2}}},
        {"a program whose window was not in front takes its copy again",
         {{line, terminalClipboard, editorWindow, 0, 1},
          {line, terminalClipboard, 0, editorWindow, 2}}},
        {"a tab closes: the terminal takes its copy and the selection again, its window open",
         {{line, terminalClipboard, terminalWindow, 0, 1},
          {line, terminalClipboard, terminalWindow, 0, 1, true},
          {line, terminalClipboard, terminalWindow, 0, 2}}},
        {"a tab closes in a window that was not in front at the copy",
         {{line, terminalClipboard, editorWindow, 0, 1},
          {line, terminalClipboard, otherTerminalWindow, 0, 1, true}}},
        {"the window closes while another window of the terminal comes to the front",
         {{line, terminalClipboard, terminalWindow, 0, 1},
          {line, terminalClipboard, otherTerminalWindow, terminalWindow, 1, true}}},
        {"the same words copied in a second window after the first closed",
         {{line, editorClipboard, firstEditorWindow, 0, 1},
          {line, editorClipboard, secondEditorWindow, firstEditorWindow, 2},
          {line, editorClipboard, secondEditorWindow, 0, 3}}},
        {"other content with the selection",
         {{line, terminalClipboard, terminalWindow, 0, 1},
          {other, terminalClipboard, terminalWindow, 0, 2, true}}},
        {"another program takes the same content and the selection",
         {{line, terminalClipboard, terminalWindow, 0, 1},
          {line, editorWindow, editorWindow, 0, 2, true}}},
        {"an ignored program held the clipboard in between",
         {{line, terminalClipboard, terminalWindow, 0, 1},
          {secret, vaultWindow, vaultWindow, 0, 1},
          {line, terminalClipboard, otherTerminalWindow, terminalWindow, 2}}},
    };
    for (const Case& c : cases) {
        MonitoredCapture f;
        SoundEffectService sound;
        f.monitor.setSoundEffectService(&sound);
        f.clipboard.setClipboardManager(manager);
        f.ignoreApps.addIgnoreApp(CaptureFixture::vault.identifier, CaptureFixture::vault.name);
        f.monitor.startMonitoring(0.01);
        int number = 0;
        for (const Step& step : c.steps) {
            ++number;
            if (step.closed != 0) {
                f.clipboard.closeWindow(step.closed);
            }
            f.clipboard.setWindowInFront(step.front);
            f.clipboard.setOwnerTakesPrimaryToo(step.primaryToo);
            f.clipboard.setContent(step.content, step.owner);
            ASSERT_TRUE(f.handled()) << c.name << ", step " << number;
            EXPECT_EQ(f.queries.historyCount(), step.clips) << c.name << ", step " << number;
            EXPECT_EQ(f.usageEvents().size(), step.clips) << c.name << ", step " << number;
            EXPECT_EQ(InMemorySoundPlayer::playRequests, step.clips) << c.name << ", step " << number;
        }
    }
}

// A terminal copies the text selected in it, holding the primary selection
// with it. When the user has selected something else since, a closing tab
// takes the clipboard again with what it copied and takes nothing else: the
// same program taking the same text again while it holds no primary
// selection, or another text in it, is no copy. Copying that text again
// (selected still, or selected again), a copy made with no such selection,
// and other content all make clips. So does an editor copying the same text
// again after the selection moved on: it keeps its text highlighted.
TEST(CaptureClipboardManager, ATerminalTakingItsCopyAgainAfterTheSelectionMovedOnIsNoCopy) {
    // The windows that own both selections: a known terminal's and an editor's.
    const RunningApplication terminal{QStringLiteral("Terminal"), QStringLiteral("org.gnome.Terminal"), 4400, 0x700020,
                                      QStringLiteral("Gnome-terminal")};
    const RunningApplication textEditor{QStringLiteral("Mousepad"), QStringLiteral("org.xfce.mousepad"), 4500, 0x800020,
                                        QStringLiteral("Mousepad")};
    const quint32 terminalSelection = terminal.window;
    const quint32 editorSelection = textEditor.window;
    const quint32 editorWindow = CaptureFixture::editor.window;
    const QByteArray line = "ls -la /srv\n";
    const QByteArray other = "tail -f log\n";

    struct Step {
        quint32 window;  // takes the primary selection with `text`, or the clipboard (0: nobody)
        QByteArray text;
        bool clipboard;  // the clipboard, else the primary selection
        int clips = 0;   // clips, copy events and copy sounds after a clipboard step
    };
    const auto select = [](quint32 window, const QByteArray& text) { return Step{window, text, false}; };
    const auto copy = [](quint32 window, const QByteArray& text, int clips) { return Step{window, text, true, clips}; };
    struct Case {
        const char* name;
        QList<Step> steps;
    };
    const Case cases[] = {
        {"a word selected in another program, then the tab closes",
         {select(terminalSelection, line), copy(terminalSelection, line, 1), select(editorWindow, "word"),
          copy(terminalSelection, line, 1)}},
        {"another line selected in another tab, then the first tab closes",
         {select(terminalSelection, line), copy(terminalSelection, line, 1), select(terminalSelection, other),
          copy(terminalSelection, line, 1)}},
        {"the selection given up, then the tab closes",
         {select(terminalSelection, line), copy(terminalSelection, line, 1), select(0, {}),
          copy(terminalSelection, line, 1)}},
        {"copied again with the line still selected",
         {select(terminalSelection, line), copy(terminalSelection, line, 1), copy(terminalSelection, line, 2)}},
        {"the line selected again after a word elsewhere, and copied again",
         {select(terminalSelection, line), copy(terminalSelection, line, 1), select(editorWindow, "word"),
          select(terminalSelection, line), copy(terminalSelection, line, 2)}},
        {"copied twice by a button, with a word selected elsewhere in between",
         {select(terminalSelection, "word"), copy(editorWindow, line, 1), select(terminalSelection, other),
          copy(editorWindow, line, 2)}},
        {"other text as the tab closes",
         {select(terminalSelection, line), copy(terminalSelection, line, 1), select(editorWindow, "word"),
          copy(terminalSelection, other, 2)}},
        {"an editor copying its text again after a word selected elsewhere",
         {select(editorSelection, line), copy(editorSelection, line, 1), select(terminalSelection, "word"),
          copy(editorSelection, line, 2)}},
    };
    for (const Case& c : cases) {
        MonitoredCapture f;
        f.workspace.addApplication(terminal);
        f.workspace.addApplication(textEditor);
        SoundEffectService sound;
        f.monitor.setSoundEffectService(&sound);
        f.monitor.startMonitoring(0.01);
        int number = 0;
        for (const Step& step : c.steps) {
            ++number;
            if (!step.clipboard) {
                f.clipboard.setPrimary(step.window, step.text);
                continue;
            }
            f.clipboard.setContent(CaptureFixture::text(QString::fromUtf8(step.text)), step.window);
            ASSERT_TRUE(f.handled()) << c.name << ", step " << number;
            EXPECT_EQ(f.queries.historyCount(), step.clips) << c.name << ", step " << number;
            EXPECT_EQ(f.usageEvents().size(), step.clips) << c.name << ", step " << number;
            EXPECT_EQ(InMemorySoundPlayer::playRequests, step.clips) << c.name << ", step " << number;
        }
    }
}
