/*
 * Checks how a paste without permission is decided and how the prompt that asks about it behaves.
 * The service looks at the permission, asks through a prompt, may request access and looks again;
 * its answer is to paste, to copy or to do nothing. A guide may follow, but it waits until
 * clipboardWritten() reports the copy. The service tests replace access, prompt and guide with
 * counting lambdas, while the prompt tests run the real dialog and press its controls.
 */
#include "unit/Shell/ShellTestSupport.h"
#include "Views/Components/AccessibilityPermissionPromptPresenter.h"
#include "Services/Paste/AccessibilityPermissionService.h"
#include "Services/Paste/PasteService.h"
#include "unit/Capture/CaptureTestSupport.h"
#include "Views/Components/AccessibilityPermissionPromptView.h"
#include "support/Reads.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

// One row of the decision table: what the system and the user answer, then what the service must
// return, request, log and open.
struct DecisionCase {
    const char* name;
    bool granted;
    std::optional<PastePermissionChoice> prompt;  // none: never asked
    bool requestGrants;
    // The answer of the permission check from its second call on, for a grant that arrives
    // although the request itself returned false.
    bool grantedOnSecondLook;
    PastePermissionChoice expected;
    int requests;
    const char* lastLogLine;
    int guidesOnceWritten;
};

TEST(PastePermissionService, DecisionTable) {
    using C = PastePermissionChoice;
    const DecisionCase cases[] = {
        {"granted", true, std::nullopt, false, false, C::directPaste, 0, nullptr, 0},
        {"prompt closed", false, C::dismissed, false, false, C::dismissed, 0, "❌ 用户关闭直接粘贴权限引导弹窗", 0},
        {"copy chosen", false, C::copyToClipboard, false, false, C::copyToClipboard, 0, "📋 用户选择复制内容到剪贴板", 0},
        {"request grants", false, C::directPaste, true, false, C::directPaste, 1, "✅ 用户确认请求直接粘贴权限", 0},
        {"granted on the second look", false, C::directPaste, false, true, C::directPaste, 1, "✅ 用户确认请求直接粘贴权限", 0},
        // Choosing to paste never ends with nothing: the clip is copied, and
        // the guide, which says so, opens once it is.
        {"still refused", false, C::directPaste, false, false, C::copyToClipboard, 1, "✅ 用户确认请求直接粘贴权限", 1},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        int preflights = 0;
        int requests = 0;
        int prompts = 0;
        int guides = 0;
        PastePermissionAccess access{
            [&] {
                ++preflights;
                // The first call answers with granted alone. In the row "granted on the second
                // look" call 1 gives false and call 2 gives true, so the service must check again
                // after a refused request.
                return c.granted || (preflights > 1 && c.grantedOnSecondLook);
            },
            [&] {
                ++requests;
                return c.requestGrants;
            }};
        AccessibilityPermissionService service(
            access,
            [&] {
                ++prompts;
                // A row without a prompt still needs a return value here. If the service asked
                // anyway, the count of prompts below would show it.
                return c.prompt.value_or(C::dismissed);
            },
            [&] { ++guides; });
        LogCapture log;
        EXPECT_EQ(service.requestPastePermissionChoice(), c.expected);
        EXPECT_EQ(prompts, c.prompt ? 1 : 0);
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(guides, 0);  // nothing was copied yet
        if (c.granted) {
            EXPECT_TRUE(log.lines().isEmpty());
        } else {
            EXPECT_TRUE(log.contains(QStringLiteral("🔒 显示直接粘贴权限引导弹窗")));
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.lastLogLine)));
        }
        // Reports a finished copy, which is what the guide waits for. In the row "still refused"
        // the count goes from 0 to 1 here and stays at 1 after the second report.
        service.clipboardWritten(true);
        EXPECT_EQ(guides, c.guidesOnceWritten);
        service.clipboardWritten(true);  // one guide per refused paste
        EXPECT_EQ(guides, c.guidesOnceWritten);
    }
}

TEST(PastePermissionService, TheGuideOpensOnlyOnceTheClipIsOnTheClipboard) {
    // A paste the display refuses is copied instead; the guide says the clip
    // was copied, so it opens after the copy and only when the copy worked.
    struct Case {
        const char* name;
        bool clipboardRefuses;
        QStringList guideSaw;  // the clipboard's text each time the guide opened
    };
    const Case cases[] = {
        {"copied", false, {QStringLiteral("the clip")}},
        {"copy failed", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureFixture f;
        // Keys cannot be posted, so the chosen direct paste ends as a copy.
        f.keys.setAvailable(false);
        f.clipboard.setRefusesWrites(c.clipboardRefuses);
        QStringList guideSaw;
        // Reads the clipboard at the moment the guide opens. Opening before the copy would record
        // an empty string or an older text rather than "the clip", so the list checks the order as
        // well as the count.
        AccessibilityPermissionService permission(
            PastePermissionAccess::live(), [] { return PastePermissionChoice::directPaste; },
            [&] { guideSaw << QString::fromUtf8(f.clipboard.data(QStringLiteral("text/plain")).value_or(QByteArray())); });
        AccessibilityPermissionService::setShared(&permission);
        PasteService paste;
        const QUuid id = f.clips->addText(ClipRecordSource{QStringLiteral("Editor"), QStringLiteral("org.example.Editor")},
                                          QStringLiteral("the clip"), false)
                             .result()
                             .value();
        paste.paste(pelutest::storedRecord(f.queries, id));
        // The service is a local of this loop pass, so the shared pointer must be cleared before
        // it is destroyed.
        AccessibilityPermissionService::setShared(nullptr);
        EXPECT_EQ(guideSaw, c.guideSaw);
    }
}

// A run of several blank lines splits once, spaces around a paragraph are dropped, and blank lines
// at the end add no empty paragraph. Text made of line breaks alone gives an empty list.
TEST(PastePermissionPrompt, ParagraphsSplitAtBlankLines) {
    EXPECT_EQ(AccessibilityPermissionPromptView::bodyParagraphs(QStringLiteral("One.\n\n\n\n  Two. \n\nThree.\n\n")),
              (QStringList{"One.", "Two.", "Three."}));
    EXPECT_EQ(AccessibilityPermissionPromptView::bodyParagraphs(QStringLiteral("\n\n")), QStringList{});
}

TEST(PastePermissionPrompt, ButtonsAndEscapeAnswer) {
    struct Case {
        const char* name;
        std::function<void(QDialog*)> act;
        PastePermissionChoice expected;
    };
    const Case cases[] = {
        {"Return presses Paste to App",
         [](QDialog* w) { QTest::keyClick(w, Qt::Key_Return); }, PastePermissionChoice::directPaste},
        {"Copy",
         [](QDialog* w) {
             w->findChild<AccessibilityPermissionPromptView*>()->copyButton()->click();
         },
         PastePermissionChoice::copyToClipboard},
        {"Escape", [](QDialog* w) { QTest::keyClick(w, Qt::Key_Escape); }, PastePermissionChoice::dismissed},
        {"close button",
         [](QDialog* w) { w->findChild<AccessibilityPermissionPromptView*>()->closeButton()->click(); },
         PastePermissionChoice::dismissed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSize size;
        QString identifier;
        // runModal() does not return until the dialog is answered, so the answer has to come from
        // this hook, which runs once the window is shown. Size and name are copied here while the
        // window is still open.
        AccessibilityPermissionPromptPresenter::setShownHook([&](AccessibilityPermissionPromptPresenter& presenter) {
            QDialog* window = presenter.window();
            ASSERT_NE(window, nullptr);
            size = window->size();
            identifier = window->objectName();
            c.act(window);
        });
        AccessibilityPermissionPromptPresenter presenter;
        EXPECT_EQ(presenter.runModal(), c.expected);
        // The hook refers to locals of this loop pass and must not outlive them.
        AccessibilityPermissionPromptPresenter::setShownHook({});
        EXPECT_EQ(size.width(), 330);
        EXPECT_GT(size.height(), 200);
        EXPECT_EQ(identifier, QStringLiteral("accessibility-permission-choice"));
    }
}

}  // namespace
