/*
 * Checks the steps that prepare copied rich text for display: parsing RTF or HTML into an
 * attributed string, swapping fonts, marking text that follows the colour scheme, and choosing a
 * background. Input is either parsed from short sources or built run by run with fontFormat() and
 * colored(), because several resolvers look at both the runs and the original source text. The
 * background tests show an order of choice: a document background or a dominant run background is
 * used as it is, a readability grey stands in when only text colours are known, and text without
 * colours becomes adaptive. The last test feeds very deep markup through the HTML readers to check
 * that they stop at a shared bound.
 */
#include "Utils/RichText/ClipRecordRichTextAttributedStringResolver.h"
#include "Utils/RichText/ClipRecordRichTextBackgroundResolver.h"
#include "Utils/RichText/ClipRecordRichTextColorMetrics.h"
#include "Utils/RichText/ClipRecordRichTextDefaultForegroundResolver.h"
#include "Utils/RichText/ClipRecordRichTextFontResolver.h"
#include "Utils/RichText/ClipRecordRichTextReadabilityResolver.h"
#include "Utils/RichText/ClipRecordRichTextTextColorResolver.h"
#include "Utils/Html/HtmlParseBound.h"
#include "Utils/RichText/RichTextHtmlDocument.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace Font = ClipRecordRichTextFontResolver;
namespace Background = ClipRecordRichTextBackgroundResolver;
namespace Readability = ClipRecordRichTextReadabilityResolver;

namespace {

QTextCharFormat fontFormat(const QString& family, double size = 12) {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{family});
    format.setFontPointSize(size);
    return format;
}

// An invalid colour leaves the property unset, so the run counts as having no such colour at all,
// which differs from an explicit black or transparent one.
QTextCharFormat colored(const QColor& foreground, const QColor& background = QColor()) {
    QTextCharFormat format;
    if (foreground.isValid()) format.setForeground(foreground);
    if (background.isValid()) format.setBackground(background);
    return format;
}

// Records a parse failure with EXPECT and returns an empty string, since ASSERT cannot be used in
// a function that returns a value.
RichTextAttributedString parsedRtf(const char* rtf) {
    auto parsed = ClipRecordRichTextAttributedStringResolver::attributedString(QString::fromUtf8(rtf),
                                                                               RichTextFormat::rtf);
    EXPECT_TRUE(parsed);
    return parsed ? parsed->attributedString : RichTextAttributedString();
}

// value(0) yields an empty string when the run has no family, so a missing font shows up as a
// failed comparison.
QString family(const RichTextRun& run) {
    return run.format.fontFamilies().toStringList().value(0);
}

// The tolerance of 0.003 is below one 8-bit step (1/255 is about 0.0039). It absorbs rounding such
// as 0.5 against 128/255, about 0.502, yet still tells neighbouring 8-bit values apart. Alpha is
// compared too.
bool sameColor(const QColor& a, const QColor& b) {
    return std::abs(a.redF() - b.redF()) < 0.003 && std::abs(a.greenF() - b.greenF()) < 0.003 &&
           std::abs(a.blueF() - b.blueF()) < 0.003 && std::abs(a.alphaF() - b.alphaF()) < 0.003;
}

}  // namespace

TEST(RichTextFontResolver, RtfHelveticaRunsAreKeptOrReplacedByTheDeclaredFamilies) {
    const QString general = Font::systemFontFamily(false);

    // Text in no known font reads as Helvetica; the table declares Helvetica
    // Neue, which contains it, so the run keeps its face.
    const char* neue = R"({\rtf1{\fonttbl{\f0\fnil Helvetica Neue;}}\f5 plain})";
    auto kept = Font::fallbackFontAttributedString(parsedRtf(neue), QString::fromUtf8(neue),
                                                   RichTextFormat::rtf, false);
    EXPECT_EQ(family(kept.runs().first()), QStringLiteral("Helvetica"));

    // Bold oblique Helvetica at 9 with only Arial declared: semibold italic
    // system font at the 11 minimum.
    const char* arial = R"({\rtf1{\fonttbl{\f0\fnil Arial;}}\f5\fs18\b\i x})";
    // \fs counts half points, so 18 means 9 points, which is then raised to 11. Font 5 is missing
    // from the table, so the run reads as Helvetica, and Arial does not match that.
    auto replaced = Font::fallbackFontAttributedString(parsedRtf(arial), QString::fromUtf8(arial),
                                                       RichTextFormat::rtf, false);
    const QTextCharFormat f = replaced.runs().first().format;
    EXPECT_EQ(family(replaced.runs().first()), general);
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 11);
    // Bold is not carried over as bold: the replacement uses the lighter DemiBold weight.
    EXPECT_EQ(f.fontWeight(), QFont::DemiBold);
    EXPECT_TRUE(f.fontItalic());

    // A face name carries its traits; a large size is kept; monospaced sources
    // get the fixed face.
    RichTextAttributedString named;
    // No weight or slant is set on this format, so the bold and oblique traits can come only from
    // the face name.
    named.append(QStringLiteral("y"), fontFormat(QStringLiteral("Helvetica-BoldOblique"), 20));
    // An empty source declares no family, so nothing speaks for keeping the Helvetica face.
    auto mono = Font::fallbackFontAttributedString(named, QString(), RichTextFormat::rtf, true);
    EXPECT_EQ(family(mono.runs().first()), Font::systemFontFamily(true));
    EXPECT_DOUBLE_EQ(mono.runs().first().format.fontPointSize(), 20);
    EXPECT_EQ(mono.runs().first().format.fontWeight(), QFont::DemiBold);
    EXPECT_TRUE(mono.runs().first().format.fontItalic());
}

TEST(RichTextFontResolver, RunsWithoutFontGetTheDefaultSystemFont) {
    RichTextAttributedString string;
    string.append(QStringLiteral("no font"), QTextCharFormat());
    string.append(QStringLiteral("georgia"), fontFormat(QStringLiteral("Georgia")));
    // Georgia is declared here, yet the run without a font still gets the system font: the
    // declared families only help to keep a font a run already has.
    const QString html = QStringLiteral("<p style=\"font-family: Georgia\">x</p>");
    for (const bool monospaced : {false, true}) {
        const auto result = Font::fallbackFontAttributedString(string, html, RichTextFormat::html, monospaced);
        EXPECT_EQ(family(result.runs()[0]), Font::systemFontFamily(monospaced));
        // 14 is the size for runs without any font; it is separate from the minimum of 11 applied
        // to replaced fonts.
        EXPECT_DOUBLE_EQ(result.runs()[0].format.fontPointSize(), 14);
        EXPECT_EQ(family(result.runs()[1]), QStringLiteral("Georgia"));  // no candidate family
    }
    // Without a format only runs without a font change.
    const auto untouched = Font::fallbackFontAttributedString(string, std::nullopt, std::nullopt, false);
    // With neither source nor format the declared families are unknown, so a run that names a font
    // is left alone.
    EXPECT_EQ(family(untouched.runs()[1]), QStringLiteral("Georgia"));
}

TEST(RichTextFontResolver, HtmlDeclaredFamilies) {
    // Names come back in lower case, without quotes and without the !important mark, so later
    // comparisons need no clean-up.
    EXPECT_EQ(Font::htmlDeclaredFontFamilies(
                  QStringLiteral("<p style='font-family: \"Times New Roman\", serif !important'>x</p>")),
              (QSet<QString>{QStringLiteral("times new roman"), QStringLiteral("serif")}));
    // In the shorthand the families follow the size, here 12px with its line height, so italic and
    // bold are not taken for family names.
    EXPECT_EQ(Font::cssFontShorthandFamilies(QStringLiteral("italic bold 12px/30px Georgia, serif")),
              (QSet<QString>{QStringLiteral("georgia"), QStringLiteral("serif")}));
    // Without a size there is no place where families could begin, so the result is empty and does
    // not contain "bold".
    EXPECT_TRUE(Font::cssFontShorthandFamilies(QStringLiteral("bold")).isEmpty());
    // Tag and attribute names match in any case, and rules in a style element add to what font
    // tags declare.
    EXPECT_EQ(Font::htmlDeclaredFontFamilies(QStringLiteral("<FONT color=red FACE='Courier New'>x</FONT>"
                                                            "<style>p { font: 10pt Menlo }</style>")),
              (QSet<QString>{QStringLiteral("courier new"), QStringLiteral("menlo")}));

    const QString timesHtml = QStringLiteral("<p style='font-family: \"Times New Roman\", serif'>x</p>");
    RichTextAttributedString times;
    times.append(QStringLiteral("x"), fontFormat(QStringLiteral("Times")));
    // The run says Times and the source says Times New Roman; the declared name contains the run's
    // name, so the font is kept.
    EXPECT_EQ(family(Font::fallbackFontAttributedString(times, timesHtml, RichTextFormat::html, false)
                         .runs()
                         .first()),
              QStringLiteral("Times"));
    // The same run with a source that declares no font: Times is then treated as a parser default
    // and replaced.
    EXPECT_EQ(family(Font::fallbackFontAttributedString(times, QStringLiteral("<p>x</p>"),
                                                        RichTextFormat::html, false)
                         .runs()
                         .first()),
              Font::systemFontFamily(false));

    // A declared name shorter than 4 characters counts only when equal.
    EXPECT_FALSE(Font::declaredFontFamiliesContain(fontFormat(QStringLiteral("Times")), {QStringLiteral("tim")}));
    EXPECT_TRUE(Font::declaredFontFamiliesContain(fontFormat(QStringLiteral("Tim")), {QStringLiteral("tim")}));
}

TEST(RichTextDefaultForeground, AdaptiveColourAndCssColour) {
    // Without a known scheme the colour is that of the light one.
    EXPECT_EQ(ClipRecordRichTextDefaultForegroundResolver::cssColor(std::nullopt), QStringLiteral("rgb(0, 0, 0)"));
    EXPECT_EQ(ClipRecordRichTextDefaultForegroundResolver::cssColor(ColorScheme::light), QStringLiteral("rgb(0, 0, 0)"));
    EXPECT_EQ(ClipRecordRichTextDefaultForegroundResolver::cssColor(ColorScheme::dark),
              QStringLiteral("rgb(255, 255, 255)"));

    const RichTextAttributedString empty;
    // An empty string must stay empty; no run is made up to carry the marker.
    EXPECT_TRUE(ClipRecordRichTextDefaultForegroundResolver::attributedString(empty, true).runs().isEmpty());
    RichTextAttributedString string;
    string.append(QStringLiteral("plain"), QTextCharFormat());
    string.append(QStringLiteral("red"), colored(Qt::red));
    const auto adapted = ClipRecordRichTextDefaultForegroundResolver::attributedString(string, true);
    // The run gets a marker and not a fixed colour, so the colour is settled when the text is
    // drawn and can follow the scheme.
    EXPECT_TRUE(adapted.runs()[0].format.boolProperty(RichTextAttributedString::adaptiveForegroundProperty));
    // A run with its own foreground must not be marked, or its red would be lost on drawing.
    EXPECT_FALSE(adapted.runs()[1].format.boolProperty(RichTextAttributedString::adaptiveForegroundProperty));
    // Drawn in the dark scheme, the adaptive run is light.
    auto document = adapted.toTextDocument(true);
    // Lightness runs from 0 to 255, so above 200 means near white without tying the test to an
    // exact shade.
    EXPECT_GT(document->begin().begin().fragment().charFormat().foreground().color().lightness(), 200);
    // With the flag off the string comes back equal to the input, markers included.
    EXPECT_EQ(ClipRecordRichTextDefaultForegroundResolver::attributedString(string, false), string);
}

TEST(RichTextTextColorResolver, DeclaredTextColours) {
    struct Case {
        const char* html;
        bool declared;
    };
    // The property name matches in any case, but the "color" inside "background-color" must not
    // count as a text colour. A font attribute or a style rule is as good as an inline style.
    const Case cases[] = {
        {"<p style=\"COLOR: Red\">x</p>", true},
        {"<p style=\"background-color: red\">x</p>", false},
        {"<font color=\"#f00\">x</font>", true},
        {"<style>a { color: blue }</style><a href=x>x</a>", true},
        {"<p>plain</p>", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipRecordRichTextTextColorResolver::htmlHasDeclaredTextColor(QString::fromUtf8(c.html)), c.declared)
            << c.html;
    }
}

TEST(RichTextBackground, RtfDocumentBackgroundAndBackgroundRuns) {
    RichTextAttributedString text(QStringLiteral("hello"));
    RichTextDocumentAttributes white{QColor(Qt::white)};
    // A background given by the document itself decides, although no run in the text has one.
    const auto style = Background::resolvedStyle(text, QStringLiteral("{\\rtf1 hello}"), RichTextFormat::rtf, white);
    EXPECT_EQ(style, (ClipRecordRichTextResolvedStyle{QColor(Qt::white), false, true, false}));

    // Builds text with the given numbers of covered and plain characters, plus four covered white
    // space characters that should not affect the outcome.
    auto covered = [](int yellow, int plain) {
        RichTextAttributedString s;
        s.append(QString(yellow, u'y'), colored(QColor(), Qt::yellow));
        s.append(QString(plain, u'p'), QTextCharFormat());
        s.append(QStringLiteral("   \n"), colored(QColor(), Qt::yellow));  // white space counts for nothing
        return s;
    };
    // The limit is 80 percent of the visible characters: 80 of 100 is enough, 79 is not.
    EXPECT_EQ(Background::dominantAttributedBackgroundColor(covered(80, 20)), QColor(Qt::yellow));
    EXPECT_FALSE(Background::dominantAttributedBackgroundColor(covered(79, 21)));
    EXPECT_TRUE(Background::dominantAttributedBackgroundColor(covered(8, 1)));  // threshold 8 of 9
    // 7 of 9 is about 78 percent. If the four white space characters counted, it would be 11 of
    // 13, about 85 percent, and would pass, so this case also proves that they are ignored.
    EXPECT_FALSE(Background::dominantAttributedBackgroundColor(covered(7, 2)));

    // Without a document background the dominant run colour takes its place and sets the same
    // flags.
    const auto rtfStyle = Background::resolvedStyle(covered(80, 20), QStringLiteral("{\\rtf1 x}"),
                                                    RichTextFormat::rtf, std::nullopt);
    EXPECT_EQ(rtfStyle, (ClipRecordRichTextResolvedStyle{QColor(Qt::yellow), false, true, false}));

    // Colours that round to the same four components share one key.
    RichTextAttributedString near;
    // 0.5 and 0.501 both become 128 on the 0 to 255 scale. Counted apart, each colour would cover
    // just 50 of 100 characters and fail; under one key they cover all 100.
    near.append(QString(50, u'a'), colored(QColor(), QColor::fromRgbF(0.5f, 0.5f, 0.5f)));
    near.append(QString(50, u'b'), colored(QColor(), QColor::fromRgbF(0.501f, 0.5f, 0.5f)));
    EXPECT_TRUE(Background::dominantAttributedBackgroundColor(near));

    // Alpha 0.01 is invisible, 0.02 counts.
    RichTextAttributedString faint;
    faint.append(QStringLiteral("abc"), colored(QColor(), QColor::fromRgbF(1, 0, 0, 0.01f)));
    EXPECT_FALSE(Background::dominantAttributedBackgroundColor(faint));
    RichTextAttributedString light;
    light.append(QStringLiteral("abc"), colored(QColor(), QColor::fromRgbF(1, 0, 0, 0.02f)));
    EXPECT_TRUE(Background::dominantAttributedBackgroundColor(light));
}

TEST(RichTextBackground, ReadabilityFallbackAndAdaptiveText) {
    RichTextAttributedString plain(QStringLiteral("no colours"));
    // \cf2 without a background: the readability grey for black text.
    auto style = Background::resolvedStyle(plain, QStringLiteral("{\\rtf1\\cf2 x}"), RichTextFormat::rtf, std::nullopt);
    // The check for a value comes first, so the optional is not read when it is empty.
    EXPECT_TRUE(style.backgroundColor && sameColor(*style.backgroundColor, Readability::fallbackLightBackground()));
    EXPECT_TRUE(style.isReadabilityFallback);
    EXPECT_TRUE(style.affectsFooterColorScheme);
    EXPECT_FALSE(style.usesAdaptiveDefaultForegroundColor);
    // Only \cf0: the colour-coverage step; no colours at all means adaptive text.
    style = Background::resolvedStyle(plain, QStringLiteral("{\\rtf1\\cf0 x}"), RichTextFormat::rtf, std::nullopt);
    // The last flag is the adaptive one. It goes with having no background, since a fixed
    // background would call for a fixed text colour.
    EXPECT_EQ(style, (ClipRecordRichTextResolvedStyle{std::nullopt, false, false, true}));

    RichTextAttributedString whiteText;
    whiteText.append(QStringLiteral("white"), colored(Qt::white));
    // The background is chosen against the text: white text gets the dark grey, black text the
    // light one.
    EXPECT_TRUE(sameColor(*Readability::backgroundColor(whiteText, false), Readability::fallbackDarkBackground()));
    RichTextAttributedString blackText;
    blackText.append(QStringLiteral("black"), colored(Qt::black));
    EXPECT_TRUE(sameColor(*Readability::backgroundColor(blackText, false), Readability::fallbackLightBackground()));
    // The source has no \cf at all, so here the fallback follows from the white run itself.
    style = Background::resolvedStyle(whiteText, QStringLiteral("{\\rtf1 x}"), RichTextFormat::rtf, std::nullopt);
    EXPECT_TRUE(style.isReadabilityFallback && sameColor(*style.backgroundColor, Readability::fallbackDarkBackground()));

    // With true, text without any colour is treated like dark text and gets the light grey; with
    // false, as checked below, it gets no background.
    EXPECT_TRUE(sameColor(*Readability::backgroundColor(plain, true), Readability::fallbackLightBackground()));
    // White space alone has nothing to keep readable, so even true yields no background.
    EXPECT_FALSE(Readability::backgroundColor(RichTextAttributedString(QStringLiteral("   ")), true));
    EXPECT_FALSE(Readability::backgroundColor(plain, false));
}

TEST(RichTextBackground, HtmlPageAndElementBackgrounds) {
    struct Case {
        const char* html;
        std::optional<QColor> color;
        bool affectsFooter;
    };
    const QString ninety = QString(90, u'x');
    const QString ten = QString(10, u'y');
    // Ninety of the hundred characters sit inside the coloured element, which makes its colour the
    // dominant one. The single arg() call fills all places at once, so inserted text is not
    // searched for further place marks.
    auto spans = [&](const char* tag, const char* extra) {
        return QStringLiteral("<p><%1 style=\"background-color: #ff0000;%2\">%3</%1>%4</p>")
            .arg(QString::fromLatin1(tag), QString::fromLatin1(extra), ninety, ten);
    };
    // These strings need names of their own: the cases keep only char pointers into them, which
    // must stay valid until the loop ends.
    const std::string inlineSpans = spans("span", "").toStdString();
    const std::string divs = spans("div", "").toStdString();
    const std::string blockSpans = spans("span", " display: block !important").toStdString();
    // The colour of an inline span is found but leaves the footer alone, while a div, or a span
    // displayed as a block, affects it as a page background does. A transparent background-color
    // is passed over in favour of the background property, and inherit counts as no colour.
    const Case cases[] = {
        {"<body style=\"background: #1e1e1e url(x.png) no-repeat\"><p>text</p></body>", QColor(0x1e, 0x1e, 0x1e), true},
        {"<html><head><style>html, body { background-color: rgb(10, 20, 30) }</style></head><body>t</body></html>",
         QColor(10, 20, 30), true},
        {"<body bgcolor=\"yellow\">t</body>", QColor(Qt::yellow), true},
        {inlineSpans.c_str(), QColor(Qt::red), false},
        {divs.c_str(), QColor(Qt::red), true},
        {blockSpans.c_str(), QColor(Qt::red), true},
        {"<body style=\"background-color: transparent; background: blue\">t</body>", QColor(Qt::blue), true},
        {"<body style=\"background-color: inherit\">t</body>", std::nullopt, false},
        {"<p>nothing</p>", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto found = Background::htmlBackground(QString::fromUtf8(c.html));
        // Stops here on a mismatch, because the expected colour is read below whenever one was
        // found.
        ASSERT_EQ(found.has_value(), c.color.has_value()) << c.html;
        if (found) {
            EXPECT_TRUE(sameColor(found->color, *c.color)) << c.html << " " << found->color.name().toStdString();
            EXPECT_EQ(found->affectsFooterColorScheme, c.affectsFooter) << c.html;
        }
    }
}

TEST(RichTextBackground, CssColourTexts) {
    struct Case {
        const char* text;
        std::optional<QColor> color;
    };
    // Channels above the range are clamped, so 300 reads as 255, and fully transparent colours
    // count as none. Names come from a small set of their own: green is full green, not the darker
    // CSS shade, and navy is unknown. In the last case the url() part is skipped and the colour
    // after it is used.
    const Case cases[] = {
        {"rgb(100%, 50%, 0%)", QColor::fromRgbF(1, 0.5f, 0)},
        {"rgba(0, 0, 0, 0)", std::nullopt},
        {"rgb(300, 0, 0)", QColor::fromRgbF(1, 0, 0)},
        {"rgb(0 128 255 / 50%)", QColor::fromRgbF(0, 128 / 255.f, 1, 0.5f)},
        {"green", QColor::fromRgbF(0, 1, 0)},
        {"GREY !important", QColor::fromRgbF(0.5f, 0.5f, 0.5f)},
        {"navy", std::nullopt},
        {"#000", QColor(Qt::black)},
        {"transparent", std::nullopt},
        {"  ", std::nullopt},
        {"url(a.png) hsl(0, 100%, 50%)", QColor(Qt::red)},
    };
    for (const Case& c : cases) {
        const auto color = Background::cssColor(QString::fromUtf8(c.text));
        ASSERT_EQ(color.has_value(), c.color.has_value()) << c.text;
        if (color) {
            EXPECT_TRUE(sameColor(*color, *c.color)) << c.text << " " << color->name(QColor::HexArgb).toStdString();
        }
    }
    // The key lists red, green, blue and alpha, each as 0 to 255.
    EXPECT_EQ(Background::colorKey(Qt::white), QStringLiteral("255-255-255-255"));
    // Stray colons before the name are skipped, and the value keeps its leading space, so callers
    // must trim it. The second entry has a name but no value and does not hide the first.
    EXPECT_EQ(Background::styleDeclarationValue(QStringLiteral("color"),
                                                {QStringLiteral("::color: red"), QStringLiteral("color:")}),
              QStringLiteral(" red"));
    // A declaration with nothing after the colon gives no value, not an empty one.
    EXPECT_FALSE(Background::styleDeclarationValue(QStringLiteral("color"), {QStringLiteral("color:")}));
}

TEST(RichTextColorMetrics, LuminanceAndVisibleCharacters) {
    EXPECT_DOUBLE_EQ(ClipRecordRichTextColorMetrics::relativeLuminance(Qt::white), 1.0);
    EXPECT_DOUBLE_EQ(ClipRecordRichTextColorMetrics::relativeLuminance(Qt::black), 0.0);
    // Counts a, b and the emoji. The emoji takes two UTF-16 units but counts once; the space, tab,
    // line break, no-break space and line separator do not count.
    EXPECT_EQ(ClipRecordRichTextColorMetrics::meaningfulCharacterCount(QStringLiteral(" a\tb\n😀\u00a0\u2028")), 3);
    // The range reaches past the end of the three characters, and the answer is 0 rather than 1
    // for the "c" that lies inside it.
    EXPECT_EQ(ClipRecordRichTextColorMetrics::meaningfulCharacterCount(QStringLiteral("abc"), 2, 5), 0);
}

TEST(RichTextHtmlReaders, DeepMarkupIsReadOnlyUpToTheNestingBound) {
    // End tags of nothing lower no depth: both readers stop at the bound, keep
    // what came before and neither stalls nor recurses without limit.
    QString deep;
    for (int i = 0; i < 3000; ++i) {
        // Each round opens a div and then closes an element that was never opened. If such an end
        // tag lowered the depth, the count would never grow and the bound would never be reached.
        deep += QStringLiteral("<div style=\"color: #00ff00\"></x>");
    }
    // "shown" stands before the deep part and "hidden" after it, inside all the open divs, so the
    // two words tell on which side of the cut the text lies.
    const QString html = QStringLiteral("<body style=\"background: #102030\"><p>shown</p>") + deep
                       + QStringLiteral("hidden</body>");

    const auto document = RichTextHtmlDocument::parse(html);
    ASSERT_TRUE(document);
    const auto divs = document->select(QStringLiteral("div"));
    ASSERT_TRUE(divs);
    EXPECT_LE(divs->size(), HtmlParseBound::kMaxDepth);
    // The lower limit shows that the deep part was read up to the bound and not thrown away whole.
    EXPECT_GT(divs->size(), 100);
    EXPECT_FALSE(document->text().contains(QStringLiteral("hidden")));
    const auto background = Background::htmlBackground(html);
    ASSERT_TRUE(background);
    // The body's colour is declared before the nesting starts, so it must survive the cut.
    EXPECT_TRUE(sameColor(background->color, QColor(0x10, 0x20, 0x30)));

    // The route to an attributed string has to respect the cut as well: text before the deep part
    // stays and text beyond it is left out.
    const auto parsed = ClipRecordRichTextAttributedStringResolver::attributedString(html, RichTextFormat::html);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->attributedString.text().contains(QStringLiteral("shown")));
    EXPECT_FALSE(parsed->attributedString.text().contains(QStringLiteral("hidden")));
}
