/*
 * Shows a clip's HTML in a web view with scripts turned off. update() wraps the HTML in a styled
 * page, publishes that through the shared scheme handler and loads the address it gets back.
 * pageURL_ holds the address now published, so that the next update, or the destructor, can
 * withdraw it.
 */
#include "Views/Detail/ClipRecordDetailHTMLWebView.h"

#include "Utils/RichText/ClipRecordRichTextDefaultForegroundResolver.h"
#include "Utils/Color/ColorUtils.h"
#include "Views/Detail/ClipRecordDetailHTMLSchemeHandler.h"
#include "Views/Detail/ClipRecordDetailWebPage.h"

#include <QWebEngineSettings>

ClipRecordDetailHTMLWebView::ClipRecordDetailHTMLWebView(QWidget* parent)
    : QWebEngineView(parent),
      page_(new ClipRecordDetailWebPage(ClipRecordDetailWebRequestGuard::Mode::clipHTML, this)) {
    setObjectName(QStringLiteral("ClipRecordDetailHTMLWebView"));
    // wrappedPage() inserts the clip's HTML unescaped, so script elements in it do reach the page;
    // with this off they do not run.
    page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    page_->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    setPage(page_);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
}

ClipRecordDetailHTMLWebView::~ClipRecordDetailHTMLWebView() {
    // Empty if update() was never called, and then there is nothing to withdraw.
    if (!pageURL_.isEmpty()) {
        ClipRecordDetailHTMLSchemeHandler::shared().withdraw(pageURL_);
    }
}

QString ClipRecordDetailHTMLWebView::cssBackground(std::optional<QColor> backgroundColor) {
    if (!backgroundColor || !backgroundColor->isValid()) {
        return QStringLiteral("transparent");
    }
    const QColor rgb = backgroundColor->toRgb();
    if (rgb.alphaF() <= 0.01) {
        return QStringLiteral("transparent");
    }
    const auto srgb = SRGBColor::fromQColor(rgb);
    if (!srgb) {
        return QStringLiteral("transparent");
    }
    const QString text = ColorUtils::rgbaString(*srgb);
    return text.isEmpty() ? QStringLiteral("transparent") : text;
}

QString ClipRecordDetailHTMLWebView::wrappedPage(const QString& html, std::optional<QColor> backgroundColor,
                                          std::optional<ColorScheme> colorScheme, bool isMonospaced,
                                          bool usesAdaptiveDefaultForegroundColor) {
    const QString b = cssBackground(backgroundColor);
    // A dark scheme gives "color-scheme: dark;"; with no scheme the text is empty and the rule is
    // left out.
    const QString s = colorScheme ? QStringLiteral("color-scheme: ") +
                                        (*colorScheme == ColorScheme::dark ? QStringLiteral("dark")
                                                                           : QStringLiteral("light")) +
                                        QStringLiteral(";")
                                  : QString();
    const QString f = isMonospaced
                          ? QStringLiteral("ui-monospace, SFMono-Regular, Menlo, Monaco, Consolas, \"Liberation Mono\", monospace")
                          : QStringLiteral("-apple-system, BlinkMacSystemFont, \"SF Pro Text\", \"Helvetica Neue\", sans-serif");
    // Without the adaptive colour the body sets none, and text the clip does not colour itself
    // gets the engine's default.
    const QString c = usesAdaptiveDefaultForegroundColor
                          ? QStringLiteral("color: ") +
                                ClipRecordRichTextDefaultForegroundResolver::cssColor(colorScheme) + QStringLiteral(";")
                          : QString();
    // The clip's HTML follows this style block, so its own style rules win over these at equal
    // specificity. Code elements inherit the body's font, which makes the monospaced choice apply
    // to them as well.
    return QStringLiteral("<html>\n<head>\n<style>\nhtml {\n  min-height: 100%;\n  background-color: ") + b +
           QStringLiteral(";\n  ") + s +
           QStringLiteral("\n}\nbody {\n  min-height: 100vh;\n  box-sizing: border-box;\n  background-color: ") + b +
           QStringLiteral(";\n  ") + s + QStringLiteral("\n  padding: 14px;\n  margin: 0;\n  font-family: ") + f +
           QStringLiteral(";\n  font-size: 14px;\n  line-height: 1.45;\n  ") + c +
           QStringLiteral("\n}\npre, code, kbd, samp, tt {\n  font-family: inherit;\n}\n</style>\n</head>\n<body>\n") +
           html + QStringLiteral("\n</body>\n</html>");
}

void ClipRecordDetailHTMLWebView::update(const QString& html, std::optional<QColor> backgroundColor,
                                         std::optional<ColorScheme> colorScheme, bool isMonospaced,
                                         bool usesAdaptiveDefaultForegroundColor) {
    QPalette colors = palette();
    colors.setColor(QPalette::Window, backgroundColor.value_or(QColor(Qt::transparent)));
    setPalette(colors);
    // This colour lies behind the document and shows before it is drawn, so it matches the one in
    // the page's style.
    page_->setBackgroundColor(backgroundColor.value_or(QColor(Qt::transparent)));
    const QString text = wrappedPage(html, backgroundColor, colorScheme, isMonospaced, usesAdaptiveDefaultForegroundColor);
    // Served through our own scheme: works for pages of any size.
    const QUrl previous = pageURL_;
    pageURL_ = ClipRecordDetailHTMLSchemeHandler::shared().publish(text);
    // Set before load(), so that the page already knows its own address when the navigation to it
    // begins.
    page_->setOwnUrl(pageURL_);
    load(pageURL_);
    // The old page is withdrawn only after the view has been sent to the new one. Each publish()
    // makes a new token, so the two addresses differ even for the same HTML.
    if (!previous.isEmpty()) {
        ClipRecordDetailHTMLSchemeHandler::shared().withdraw(previous);
    }
}
