#include "Utils/MonospacedApps.h"
#include "Utils/RichText/RtfParser.h"
#include "Utils/RichText/RtfReader.h"

#include <gtest/gtest.h>

namespace {

RtfReader::Result read(const char* rtf) {
    auto result = RtfReader::read(QString::fromUtf8(rtf));
    EXPECT_TRUE(result.has_value());
    return result.value_or(RtfReader::Result{});
}

// The run that holds the first occurrence of `needle`.
RichTextRun runOf(const RichTextAttributedString& string, const QString& needle) {
    const int at = int(string.text().indexOf(needle));
    EXPECT_GE(at, 0) << needle.toStdString();
    for (const RichTextRun& run : string.runs()) {
        if (at >= run.start && at < run.start + run.length) {
            return run;
        }
    }
    return {};
}

// Written the way a macOS text editor saves a note mixing Latin and Chinese
// text: a single-byte document code page, GBK bytes under a charset-134 font,
// colours, a background run and an escaped line break.
const char* kTextEditSample = R"({\rtf1\ansi\ansicpg1252\cocoartf2761
\cocoatextscaling0\cocoaplatform0{\fonttbl\f0\fswiss\fcharset0 Helvetica;\f1\fnil\fcharset134 PingFangSC-Regular;}
{\colortbl;\red255\green255\blue255;\red251\green2\blue7;\red255\green255\blue10;}
{\*\expandedcolortbl;;\cssrgb\c100000\c14913\c0;\cssrgb\c100000\c100000\c0;}
\paperw11900\paperh16840\margl1440\margr1440\vieww11520\viewh8400\viewkind0
\pard\tx566\tx1133\pardirnatural\partightenfactor0

\f0\fs24 \cf2 Hello 
\f1 \'c4\'e3\'ba\'c3
\f0 \cb3 world\cb1 \
\pard\qc second \'e9t\'e9}
)";

// Written the way a Windows word processor saves Chinese text: a GBK document
// code page, \uc2 with Unicode escapes followed by their GBK bytes, a font
// name in GBK, info and generator groups, a field and hidden text.
const char* kWordSample = R"({\rtf1\adeflang1025\ansi\ansicpg936\uc2\adeff0\deff0\stshfdbch13\deflang1033\deflangfe2052
{\fonttbl{\f0\froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;}
{\f13\fbidi \fnil\fcharset134\fprq2{\*\panose 02010600030101010101}\'cb\'ce\'cc\'e5{\*\falt SimSun};}}
{\colortbl;\red0\green0\blue0;\red255\green0\blue0;\red255\green255\blue0;}
{\*\generator Microsoft Word 16;}{\info{\title Report}{\author Someone}}
{\stylesheet{\ql \li0\ri0 \fs21 Normal;}}
\pard\plain \ltrpar\qj \li0\ri0\f13\fs21\cf2\highlight3 {\loch\f0 Hi }{\hich\af13\dbch\af13\loch\f13 \u20320\'c4\'e3\u22909\'ba\'c3}\par
\pard\plain \f0\fs28\b {\field{\*\fldinst HYPERLINK "https://example.com"}{\fldrslt link}}{\v hidden}\b0 \i end\i0\par}
)";

}  // namespace

TEST(RtfReader, RejectsTextThatIsNotRtf) {
    EXPECT_FALSE(RtfReader::read(QStringLiteral("plain text")));
    EXPECT_FALSE(RtfReader::read(QString()));
    EXPECT_TRUE(RtfReader::read(QStringLiteral("  {\\rtf1 x}")));
}

TEST(RtfReader, TextEditDocumentWithChineseThroughAFontCodePage) {
    const auto result = read(kTextEditSample);
    const RichTextAttributedString& s = result.string;
    EXPECT_EQ(s.text(), QStringLiteral("Hello 你好world\nsecond été"));

    const RichTextRun hello = runOf(s, QStringLiteral("Hello"));
    EXPECT_EQ(hello.format.fontFamilies().toStringList(), QStringList{QStringLiteral("Helvetica")});
    EXPECT_DOUBLE_EQ(hello.format.fontPointSize(), 12.0);
    EXPECT_EQ(hello.format.foreground().color(), QColor(251, 2, 7));
    EXPECT_FALSE(hello.format.hasProperty(QTextFormat::BackgroundBrush));

    const RichTextRun chinese = runOf(s, QStringLiteral("你好"));
    EXPECT_EQ(chinese.format.fontFamilies().toStringList(), QStringList{QStringLiteral("PingFangSC-Regular")});

    const RichTextRun world = runOf(s, QStringLiteral("world"));
    EXPECT_EQ(world.format.background().color(), QColor(255, 255, 10));
    const RichTextRun second = runOf(s, QStringLiteral("second"));
    EXPECT_EQ(second.format.background().color(), QColor(255, 255, 255));

    ASSERT_EQ(s.paragraphs().size(), 2);
    EXPECT_EQ(s.paragraphs()[1].format.alignment(), Qt::AlignHCenter);
    EXPECT_FALSE(result.documentAttributes.backgroundColor);
}

TEST(RtfReader, WordDocumentWithUnicodeEscapesAndSkipCounts) {
    const auto result = read(kWordSample);
    const RichTextAttributedString& s = result.string;
    // \uc2 skips both GBK bytes after each escape; the field shows its result;
    // hidden text, the info group and the style sheet stay out.
    EXPECT_EQ(s.text(), QStringLiteral("Hi 你好\nlinkend\n"));
    const RichTextRun chinese = runOf(s, QStringLiteral("你好"));
    EXPECT_EQ(chinese.format.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    EXPECT_DOUBLE_EQ(chinese.format.fontPointSize(), 10.5);
    EXPECT_EQ(chinese.format.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(chinese.format.background().color(), QColor(255, 255, 0));
    EXPECT_EQ(runOf(s, QStringLiteral("Hi")).format.fontFamilies().toStringList(),
              QStringList{QStringLiteral("Times New Roman")});

    const RichTextRun link = runOf(s, QStringLiteral("link"));
    EXPECT_EQ(link.format.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(link.format.fontPointSize(), 14.0);
    const RichTextRun end = runOf(s, QStringLiteral("end"));
    EXPECT_NE(end.format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(end.format.fontItalic());
    EXPECT_EQ(s.paragraphs()[0].format.alignment(), Qt::AlignJustify);
}

TEST(RtfReader, DoubleByteDocumentCodePages) {
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi\ansicpg936 \'d6\'d0\'ce\'c4})", "中文"},
        {R"({\rtf1\ansi\ansicpg932 \'82\'a0\'82\'a2 abc})", "あい abc"},
        {R"({\rtf1\ansi\ansicpg949 \'c7\'d1\'b1\'db})", "한글"},
        {R"({\rtf1\ansi\ansicpg950 \'a4\'a4\'a4\'e5})", "中文"},
        {R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'93q\'94})", "café “q”"},
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", "При"},
        {R"({\rtf1\mac caf\'8e})", "café"},
        // Unicode: a negative escape, a surrogate pair, \uc0 and \uc1 with a fallback.
        {R"({\rtf1\ansi \u-10179?\u-8704? \uc0\u233\u232 \uc1\u8364 ? \{x\}\\})", "😀 éè€ {x}\\"},
        // Special characters, a line break inside a paragraph and a tab.
        {R"({\rtf1\ansi a\tab b\line c\emdash d\~e\bullet})", "a\tb\u2028c—d\u00a0e•"},
        // Unknown destinations and binary data are skipped.
        {R"({\rtf1\ansi {\*\unknown stuff {nested}}x{\pict\pngblip 89504e47}y\bin3 abcz})", "xyz"},
    };
    for (const Case& c : cases) {
        const auto result = RtfReader::read(QString::fromUtf8(c.rtf));
        ASSERT_TRUE(result) << c.rtf;
        EXPECT_EQ(result->string.text(), QString::fromUtf8(c.text)) << c.rtf;
    }
}

TEST(RtfReader, DocumentBackgroundFromTheBackgroundShape) {
    // The fill colour is stored as 0x00BBGGRR: 16711680 is blue.
    const auto result = read(R"({\rtf1\ansi{\colortbl;\red0\green0\blue0;}
{\*\background {\shp{\*\shpinst\shpleft0\shptop0\shpright0\shpbottom0{\sp{\sn shapeType}{\sv 1}}{\sp{\sn fillColor}{\sv 16711680}}{\sp{\sn fFilled}{\sv 1}}}}}
\pard\plain Text on blue\par})");
    EXPECT_EQ(result.string.text(), QStringLiteral("Text on blue\n"));
    ASSERT_TRUE(result.documentAttributes.backgroundColor);
    EXPECT_EQ(*result.documentAttributes.backgroundColor, QColor(0, 0, 255));
}

TEST(RtfReader, PlainResetsCharacterFormatAndGroupsRestoreIt) {
    const auto result = read(R"({\rtf1\ansi\deff1{\fonttbl{\f0 Courier;}{\f1 Menlo;}}{\colortbl;\red1\green2\blue3;}
{\b\cf1 bold}normal \f0\i it\plain plain})");
    const RichTextAttributedString& s = result.string;
    EXPECT_EQ(s.text(), QStringLiteral("boldnormal itplain"));
    EXPECT_EQ(runOf(s, QStringLiteral("bold")).format.fontWeight(), QFont::Bold);
    EXPECT_EQ(runOf(s, QStringLiteral("bold")).format.foreground().color(), QColor(1, 2, 3));
    const RichTextRun normal = runOf(s, QStringLiteral("normal"));
    EXPECT_FALSE(normal.format.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(normal.format.fontFamilies().toStringList(), QStringList{QStringLiteral("Menlo")});
    EXPECT_TRUE(runOf(s, QStringLiteral("it")).format.fontItalic());
    const RichTextRun plain = runOf(s, QStringLiteral("plain"));
    EXPECT_FALSE(plain.format.fontItalic());
    EXPECT_EQ(plain.format.fontFamilies().toStringList(), QStringList{QStringLiteral("Menlo")});
}

TEST(RtfReader, MalformedInputNeverCrashes) {
    const char* inputs[] = {R"({\rtf1 }}}}} text {{{)", R"({\rtf1 \')", R"({\rtf1 \'zz\u)", R"({\rtf1 \u99999999999 x)",
                            R"({\rtf1 \bin999999999)", R"({\rtf1 \f-5\fs-3\cf99 x})"};
    for (const char* input : inputs) {
        EXPECT_TRUE(RtfReader::read(QString::fromUtf8(input))) << input;
    }
}

// Millions of "{" cost neither time nor memory: the group states saved stay
// few (each "{" saved one before). Text nested deeper than any real document
// is kept, and a format set deep inside ends where its group ends.
TEST(RtfReader, DeepNestingIsReadAtOnceAndKeepsItsText) {
    const QString braces = QStringLiteral("{\\rtf1 ") + QString(6 << 20, u'{');
    RtfParser parser(braces);
    const RtfReader::Result unclosed = parser.run();
    EXPECT_LE(parser.savedGroupCount(), RtfParser::maxGroupDepth);  // not one state per "{"
    EXPECT_TRUE(unclosed.string.isEmpty());
    ASSERT_TRUE(RtfReader::read(QStringLiteral("{\\rtf1 ") + QString(100'000, u'{')));

    for (const int depth : {10, 2000}) {
        const QString rtf = QStringLiteral("{\\rtf1 before ") + QString(depth, u'{') + QStringLiteral("\\b deep") +
                            QString(depth, u'}') + QStringLiteral(" after {\\i x}{{{\\ul y}}} z}");
        const auto result = RtfReader::read(rtf);
        ASSERT_TRUE(result) << depth;
        const RichTextAttributedString& s = result->string;
        EXPECT_EQ(s.text(), QStringLiteral("before deep after xy z")) << depth;
        EXPECT_EQ(runOf(s, QStringLiteral("deep")).format.fontWeight(), QFont::Bold) << depth;
        EXPECT_NE(runOf(s, QStringLiteral("after")).format.fontWeight(), QFont::Bold) << depth;
        EXPECT_TRUE(runOf(s, QStringLiteral("y")).format.fontUnderline()) << depth;
        EXPECT_FALSE(runOf(s, QStringLiteral("z")).format.fontUnderline()) << depth;
    }
}

TEST(MonospacedApps, ExactCaseSensitiveMembership) {
    EXPECT_TRUE(MonospacedApps::contains(QStringLiteral("debian-xterm")));
    EXPECT_TRUE(MonospacedApps::contains(QStringLiteral("code")));
    EXPECT_FALSE(MonospacedApps::contains(QStringLiteral("Debian-Xterm")));
    EXPECT_FALSE(MonospacedApps::contains(QStringLiteral("com.apple.Terminal")));
    EXPECT_FALSE(MonospacedApps::contains(std::nullopt));
    EXPECT_FALSE(MonospacedApps::contains(QStringLiteral("com.bramblewick.pelu.universal-clipboard")));
}
