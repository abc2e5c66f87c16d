#include "../Shell/ShellTestSupport.h"
#include "Services/AccessibilityPermissionPromptPresenter.h"
#include "Services/AccessibilityPermissionService.h"
#include "Views/Components/AccessibilityPermissionPromptView.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

struct DecisionCase {
    const char* name;
    bool granted;
    std::optional<PastePermissionChoice> prompt;  // none: never asked
    bool requestGrants;
    bool grantedAfterGuide;
    PastePermissionChoice expected;
    int requests;
    int guides;
    const char* lastLogLine;
};

TEST(PastePermissionService, DecisionTable) {
    using C = PastePermissionChoice;
    const DecisionCase cases[] = {
        {"granted", true, std::nullopt, false, false, C::directPaste, 0, 0, nullptr},
        {"prompt closed", false, C::dismissed, false, false, C::dismissed, 0, 0, "❌ 用户关闭直接粘贴权限引导弹窗"},
        {"copy chosen", false, C::copyToPasteboard, false, false, C::copyToPasteboard, 0, 0, "📋 用户选择复制内容到剪贴板"},
        {"request grants", false, C::directPaste, true, false, C::directPaste, 1, 0, "✅ 用户确认请求直接粘贴权限"},
        {"granted by the guide", false, C::directPaste, false, true, C::directPaste, 1, 1, "✅ 用户确认请求直接粘贴权限"},
        // Choosing to paste never ends with nothing: the clip is copied.
        {"still refused", false, C::directPaste, false, false, C::copyToPasteboard, 1, 1, "✅ 用户确认请求直接粘贴权限"},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        int preflights = 0;
        int requests = 0;
        int prompts = 0;
        int guides = 0;
        bool guideOpened = false;
        PastePermissionAccess access{
            [&] {
                ++preflights;
                return c.granted || (guideOpened && c.grantedAfterGuide);
            },
            [&] {
                ++requests;
                return c.requestGrants;
            }};
        AccessibilityPermissionService service(
            access,
            [&] {
                ++prompts;
                return c.prompt.value_or(C::dismissed);
            },
            [&] {
                ++guides;
                guideOpened = true;
            });
        LogCapture log;
        EXPECT_EQ(service.requestPastePermissionChoice(), c.expected);
        EXPECT_EQ(prompts, c.prompt ? 1 : 0);
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(guides, c.guides);
        if (c.granted) {
            EXPECT_TRUE(log.lines().isEmpty());
        } else {
            EXPECT_TRUE(log.contains(QStringLiteral("🔒 显示直接粘贴权限引导弹窗")));
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.lastLogLine)));
        }
    }
}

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
         PastePermissionChoice::copyToPasteboard},
        {"Escape", [](QDialog* w) { QTest::keyClick(w, Qt::Key_Escape); }, PastePermissionChoice::dismissed},
        {"close button",
         [](QDialog* w) { w->findChild<AccessibilityPermissionPromptView*>()->closeButton()->click(); },
         PastePermissionChoice::dismissed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSize size;
        QString identifier;
        AccessibilityPermissionPromptPresenter::setShownHook([&](AccessibilityPermissionPromptPresenter& presenter) {
            QDialog* window = presenter.window();
            ASSERT_NE(window, nullptr);
            size = window->size();
            identifier = window->objectName();
            c.act(window);
        });
        AccessibilityPermissionPromptPresenter presenter;
        EXPECT_EQ(presenter.runModal(), c.expected);
        AccessibilityPermissionPromptPresenter::setShownHook({});
        EXPECT_EQ(size.width(), 330);
        EXPECT_GT(size.height(), 200);
        EXPECT_EQ(identifier, QStringLiteral("accessibility-permission-choice"));
    }
}

}  // namespace
