/*
 * Checks the page text that wrappedPage builds around a clip's HTML, and the CSS colour that
 * cssBackground gives for a background, by comparing strings without creating a web view.
 */
#include "Views/Detail/ClipRecordDetailHTMLWebView.h"

#include <gtest/gtest.h>

TEST(DetailHTMLPage, WrapsClipHTMLUnchanged) {
    // With no background, no scheme and both flags off, the optional CSS parts are empty but their
    // indented lines remain. The lines holding two spaces in the expected text are therefore part
    // of the exact match.
    const QString page =
        ClipRecordDetailHTMLWebView::wrappedPage(QStringLiteral("<code>x</code>"), std::nullopt, std::nullopt, false, false);
    EXPECT_EQ(page, QStringLiteral("<html>\n<head>\n<style>\nhtml {\n  min-height: 100%;\n  background-color: "
                                   "transparent;\n  \n}\nbody {\n  min-height: 100vh;\n  box-sizing: border-box;\n"
                                   "  background-color: transparent;\n  \n  padding: 14px;\n  margin: 0;\n"
                                   "  font-family: -apple-system, BlinkMacSystemFont, \"SF Pro Text\", \"Helvetica "
                                   "Neue\", sans-serif;\n  font-size: 14px;\n  line-height: 1.45;\n  \n}\n"
                                   "pre, code, kbd, samp, tt {\n  font-family: inherit;\n}\n</style>\n</head>\n"
                                   "<body>\n<code>x</code>\n</body>\n</html>"));
}

TEST(DetailHTMLPage, BackgroundSchemeFontAndColour) {
    const QString page = ClipRecordDetailHTMLWebView::wrappedPage(QStringLiteral("<html><body>doc</body></html>"),
                                                           QColor(Qt::white), ColorScheme::dark, true, true);
    // Two matches are expected because the html rule and the body rule each carry the background,
    // and each the scheme below.
    EXPECT_EQ(page.count(QStringLiteral("background-color: rgba(255, 255, 255, 1);")), 2);
    EXPECT_EQ(page.count(QStringLiteral("color-scheme: dark;")), 2);
    EXPECT_TRUE(page.contains(QStringLiteral("font-family: ui-monospace, SFMono-Regular, Menlo, Monaco, Consolas, "
                                             "\"Liberation Mono\", monospace;")));
    EXPECT_TRUE(page.contains(QStringLiteral("  color: ")));
    EXPECT_TRUE(page.contains(QStringLiteral("<body>\n<html><body>doc</body></html>\n</body>")));
    // A nearly transparent colour counts as none.
    EXPECT_EQ(ClipRecordDetailHTMLWebView::cssBackground(QColor(0, 0, 0, 2)), QStringLiteral("transparent"));
    // Alpha is written as a fraction with three decimals: 128 / 255 = 0.50196 becomes 0.502. The
    // alpha of 2 above is about 0.008.
    EXPECT_EQ(ClipRecordDetailHTMLWebView::cssBackground(QColor(10, 20, 30, 128)),
              QStringLiteral("rgba(10, 20, 30, 0.502)"));
}
