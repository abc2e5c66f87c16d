/*
 * Checks the actions that turn a clip into other text or colour notations: what they output, when
 * they are invalid, how a query ranks them and what they save. Tests build a record with
 * actionClip or actionTextClip, hand it to textActions, colorActions or filteredActions, then pick
 * a result by id or compare the whole list through ids and outputs. The scoring test fills in a
 * ClipRecordAction by hand instead, so that it controls the text being matched. Expected strings
 * are literal, so a change in wording, rounding or list order fails here. The tests share no state
 * and can run in any order.
 */
#include "ColorTestSupport.h"

#include "Services/ClipRecordActionResolver.h"

#include <QHash>
#include <QStringList>

using namespace ClipRecordActionResolver;

namespace {

// A missing text (std::nullopt) and an empty QString are different inputs, and so are a missing
// and an empty colour. The tests below use both, so keep the optionals rather than plain strings.
ClipRecord actionClip(ClipRecordType type, std::optional<QString> text, std::optional<QString> color = std::nullopt)
{
    ClipRecord record;
    record.type = type;
    record.text = std::move(text);
    record.color = std::move(color);
    return record;
}

ClipRecord actionTextClip(const QString &text)
{
    return actionClip(ClipRecordType::text, text);
}

// Returns a copy, so callers may change the result freely. An unknown id records a failure without
// stopping the test, because the fatal assertions need a function returning void; the caller then
// goes on with a default-constructed action.
ClipRecordAction actionById(const QList<ClipRecordAction> &actions, const char *id)
{
    for (const ClipRecordAction &a : actions) {
        if (a.id == QLatin1String(id))
            return a;
    }
    ADD_FAILURE() << "no action " << id;
    return {};
}

QStringList ids(const QList<ClipRecordAction> &actions)
{
    QStringList result;
    for (const ClipRecordAction &a : actions)
        result << a.id;
    return result;
}

QStringList outputs(const QList<ClipRecordAction> &actions)
{
    QStringList result;
    for (const ClipRecordAction &a : actions)
        result << a.output;
    return result;
}

// ---- Text conversions ----

struct IdentifierCase {
    // The strings hold UTF-8 bytes and must be read with QString::fromUtf8, or the non-ASCII cases
    // would compare garbled letters.
    const char *input;
    const char *camel, *pascal, *snake, *kebab, *constant;
};

TEST(TextConversions, IdentifierStyles)
{
    // The five styles share one split into words. "XMLParserDelegate step2_done" becomes XML,
    // Parser, Delegate, step2, done: a run of capitals gives its last one to the next word when a
    // small letter follows, and a digit stays with the word before it. Acronyms are then cased
    // like other words, so getURLForID gives getUrlForId.
    const IdentifierCase cases[] = {
        {"XMLParserDelegate step2_done", "xmlParserDelegateStep2Done", "XmlParserDelegateStep2Done",
         "xml_parser_delegate_step2_done", "xml-parser-delegate-step2-done", "XML_PARSER_DELEGATE_STEP2_DONE"},
        {"getURLForID", "getUrlForId", "GetUrlForId", "get_url_for_id", "get-url-for-id", "GET_URL_FOR_ID"},
        {"HTML5Parser", "html5Parser", "Html5Parser", "html5_parser", "html5-parser", "HTML5_PARSER"},
        {"  hello-world.example  ", "helloWorldExample", "HelloWorldExample", "hello_world_example",
         "hello-world-example", "HELLO_WORLD_EXAMPLE"},
        // ß has no single-letter capital: upper-casing gives "SS", lower-casing keeps it.
        {"Straße groß", "straßeGroß", "StraßeGroß", "straße_groß", "straße-groß", "STRASSE_GROSS"},
        {"ßtraße", "ßtraße", "SStraße", "ßtraße", "ßtraße", "SSTRASSE"},
        // Letters outside ASCII never start a word by their case, but belong to words.
        {"ÄpfelÖl über_alles", "äpfelölÜberAlles", "ÄpfelölÜberAlles", "äpfelöl_über_alles", "äpfelöl-über-alles",
         "ÄPFELÖL_ÜBER_ALLES"},
    };
    for (const IdentifierCase &c : cases) {
        // The same five checks run for each row, so a failure needs the input beside it to show
        // which row broke.
        SCOPED_TRACE(c.input);
        const auto actions = textActions(actionTextClip(QString::fromUtf8(c.input)));
        EXPECT_EQ(actionById(actions, "text.camel_case").output, QString::fromUtf8(c.camel));
        EXPECT_EQ(actionById(actions, "text.pascal_case").output, QString::fromUtf8(c.pascal));
        EXPECT_EQ(actionById(actions, "text.snake_case").output, QString::fromUtf8(c.snake));
        EXPECT_EQ(actionById(actions, "text.kebab_case").output, QString::fromUtf8(c.kebab));
        EXPECT_EQ(actionById(actions, "text.constant_case").output, QString::fromUtf8(c.constant));
    }
}

// Text with no letters or digits still gets the full list of actions. The word-based ones are
// marked invalid and carry an error instead of being left out.
TEST(TextConversions, PunctuationOnlyHasNoWords)
{
    for (const char *text : {"__", "--", "🙂 ."}) {
        const auto actions = textActions(actionTextClip(QString::fromUtf8(text)));
        ASSERT_EQ(actions.size(), 14);
        for (const char *id :
             {"text.camel_case", "text.pascal_case", "text.snake_case", "text.kebab_case", "text.constant_case"}) {
            const ClipRecordAction a = actionById(actions, id);
            EXPECT_FALSE(a.isOutputValid) << id;
            // A null QString compares equal to an empty one, so this checks that the output is
            // empty, not that it is null.
            EXPECT_EQ(a.output, QString()) << id;
            EXPECT_EQ(a.outputError, QStringLiteral("No words to convert")) << id;
        }
        // These work on characters or bytes rather than words, so punctuation is valid input for
        // them.
        for (const char *id : {"text.uppercase", "text.trim", "text.base64_encode", "text.url_encode"})
            EXPECT_TRUE(actionById(actions, id).isOutputValid) << id;
    }
}

TEST(TextConversions, CaseChanges)
{
    // The doubled spaces, tab and newline show which conversions keep whitespace. Upper, lower and
    // capitalized leave it untouched, while sentence case and trim strip both ends but keep what
    // lies inside.
    const auto actions = textActions(actionTextClip(QString::fromUtf8("  hELLO. wORLD  straße\tnew\nline  ")));
    EXPECT_EQ(actionById(actions, "text.uppercase").output, QString::fromUtf8("  HELLO. WORLD  STRASSE\tNEW\nLINE  "));
    EXPECT_EQ(actionById(actions, "text.lowercase").output, QString::fromUtf8("  hello. world  straße\tnew\nline  "));
    EXPECT_EQ(actionById(actions, "text.capitalized").output,
              QString::fromUtf8("  Hello. World  Straße\tNew\nLine  "));
    // Only the start of the whole text is raised. The word after "HELLO." stays "world", as a full
    // stop does not begin a new sentence here.
    EXPECT_EQ(actionById(actions, "text.sentence_case").output, QString::fromUtf8("Hello. world  straße\tnew\nline"));
    EXPECT_EQ(actionById(actions, "text.trim").output, QString::fromUtf8("hELLO. wORLD  straße\tnew\nline"));

    // Sentence case raises only the first character, with all of its upper-case form.
    EXPECT_EQ(actionById(textActions(actionTextClip(QString::fromUtf8("ßig"))), "text.sentence_case").output,
              QString::fromUtf8("SSig"));

    // Blank text is not the same as empty text: it still gets the 14 actions. Sentence case has no
    // first character to raise and reports an error, whereas trimming to nothing is a valid
    // result.
    const auto blank = textActions(actionTextClip(QStringLiteral(" \n\t ")));
    ASSERT_EQ(blank.size(), 14);
    EXPECT_EQ(actionById(blank, "text.sentence_case").outputError, QStringLiteral("No text to convert"));
    const ClipRecordAction trim = actionById(blank, "text.trim");
    EXPECT_TRUE(trim.isOutputValid);
    EXPECT_EQ(trim.output, QString());
}

TEST(TextConversions, Base64)
{
    // Eleven bytes make three full groups of three plus two left over, hence 16 characters ending
    // in one "=".
    EXPECT_EQ(actionById(textActions(actionTextClip("hello world")), "text.base64_encode").output,
              QStringLiteral("aGVsbG8gd29ybGQ="));
    // Whitespace around the text or in the middle of it, such as a wrapped line, does not stop
    // decoding.
    for (const char *encoded : {"aGVsbG8gd29ybGQ=", "  aGVsbG8gd29ybGQ=\n", "aGVsbG8g\nd29ybGQ="}) {
        const ClipRecordAction a = actionById(textActions(actionTextClip(encoded)), "text.base64_decode");
        EXPECT_TRUE(a.isOutputValid) << encoded;
        EXPECT_EQ(a.output, QStringLiteral("hello world")) << encoded;
    }
    // Decoding is strict. Blank text is an error, "aGVsbG8" has seven characters because its
    // padding is missing, and "aG=sbG8=" has padding in the middle. "/w==" is well-formed but
    // decodes to the single byte 0xFF, which cannot occur in UTF-8, so it gets its own message.
    const struct {
        const char *text;
        const char *error;
    } failures[] = {
        {"   ", "Invalid Base64 text"},      {"aGVsbG8", "Invalid Base64 text"},
        {"aG=sbG8=", "Invalid Base64 text"}, {"???", "Invalid Base64 text"},
        {"/w==", "Decoded Base64 is not UTF-8 text"},
    };
    for (const auto &f : failures) {
        const ClipRecordAction a = actionById(textActions(actionTextClip(f.text)), "text.base64_decode");
        EXPECT_FALSE(a.isOutputValid) << f.text;
        EXPECT_EQ(a.output, QString()) << f.text;
        EXPECT_EQ(a.outputError, QString::fromLatin1(f.error)) << f.text;
    }
}

TEST(TextConversions, PercentEncoding)
{
    // Covers the choices that matter: a space becomes %20 and not "+", the reserved "+" and "/"
    // are escaped, "~" is left alone, and é is escaped as its two UTF-8 bytes C3 A9.
    const QString plain = QString::fromUtf8("a b+c/d~é");
    const ClipRecordAction encoded = actionById(textActions(actionTextClip(plain)), "text.url_encode");
    EXPECT_EQ(encoded.output, QStringLiteral("a%20b%2Bc%2Fd~%C3%A9"));
    EXPECT_EQ(actionById(textActions(actionTextClip(encoded.output)), "text.url_decode").output, plain);
    // A "+" stays a plus when decoding, unlike in form encoding where it means a space. Lower-case
    // hex digits are accepted, so %2a gives "*".
    EXPECT_EQ(actionById(textActions(actionTextClip("a+b%2a")), "text.url_decode").output, QStringLiteral("a+b*"));

    // Two kinds of failure share one message: malformed escapes ("100%", "%4", "%zz") and escapes
    // whose bytes are not UTF-8. %C3 opens a two-byte sequence that never continues, and %FF is no
    // UTF-8 byte.
    for (const char *bad : {"100%", "%4", "%zz", "%C3", "%FF"}) {
        const ClipRecordAction a = actionById(textActions(actionTextClip(bad)), "text.url_decode");
        EXPECT_FALSE(a.isOutputValid) << bad;
        EXPECT_EQ(a.outputError, QStringLiteral("Invalid percent-encoded text")) << bad;
    }
}

TEST(TextConversions, WhichClipsGetThem)
{
    EXPECT_EQ(textActions(actionClip(ClipRecordType::richText, QStringLiteral("x"))).size(), 14);
    EXPECT_EQ(ids(textActions(actionClip(ClipRecordType::link, QStringLiteral("https://a.b/c")))).first(),
              QStringLiteral("text.uppercase"));
    // The type decides here: these kinds get no text conversions even though the record has usable
    // text.
    for (ClipRecordType type : {ClipRecordType::image, ClipRecordType::files, ClipRecordType::video,
                                ClipRecordType::color})
        EXPECT_TRUE(textActions(actionClip(type, QStringLiteral("#fff"))).isEmpty());
    // Empty and missing text both give no actions, while the whitespace-only clip above gets all
    // 14.
    EXPECT_TRUE(textActions(actionClip(ClipRecordType::text, QString())).isEmpty());
    EXPECT_TRUE(textActions(actionClip(ClipRecordType::text, std::nullopt)).isEmpty());
}

// ---- Colour conversions ----

TEST(ColorConversions, CapturedRedGivesTheTenNotations)
{
    // The text and the colour name the same red in different notations, so the output does not
    // depend on which one is read. SourceTextChoice covers that choice.
    const auto actions = colorActions(actionClip(ClipRecordType::color, QStringLiteral("hsl(0 100% 50%)"),
                                                 QStringLiteral("rgba(255, 0, 0, 1.0)")));
    EXPECT_EQ(ids(actions), (QStringList{"color.hex", "color.rgb", "color.rgba", "color.hsl", "color.hwb",
                                         "color.cmyk", "color.lab", "color.lch", "color.oklab", "color.oklch"}));
    // Entries line up by index with the ids above. For an opaque colour rgb leaves the alpha out
    // while rgba writes it, which is the visible difference between those two actions.
    EXPECT_EQ(outputs(actions), (QStringList{"#FF0000", "rgb(255, 0, 0)", "rgba(255, 0, 0, 1)", "hsl(0 100% 50%)",
                                             "hwb(0 0% 0%)", "cmyk(0% 100% 100% 0%)", "lab(54.29% 80.82 69.9)",
                                             "lch(54.29% 106.85 40.86)", "oklab(62.8% 0.2249 0.1258)",
                                             "oklch(62.8% 0.2577 29.23)"}));
    for (const ClipRecordAction &a : actions) {
        EXPECT_EQ(a.outputType, ClipRecordType::color);
        EXPECT_TRUE(a.isOutputValid);
        EXPECT_EQ(a.outputError, std::nullopt);
    }
    // rgb and rgba share one ColorFormat, so the format alone cannot tell them apart; the id can.
    EXPECT_EQ(actions[1].colorFormat, ColorFormat::rgb);
    EXPECT_EQ(actions[2].colorFormat, ColorFormat::rgb);
    EXPECT_EQ(actions[9].colorFormat, ColorFormat::oklch);
}

TEST(ColorConversions, SourceTextChoice)
{
    // The colour text wins over the text, even when it cannot be read.
    EXPECT_EQ(actionById(colorActions(actionClip(ClipRecordType::color, QStringLiteral("#ffffff"),
                                                 QStringLiteral("rgba(127, 127, 127, 1.0)"))),
                         "color.hex")
                  .output,
              QStringLiteral("#7F7F7F"));
    // An empty colour still counts as present, so the readable "#ffffff" is not tried. A missing
    // colour does fall back to the text, as the "#336699" clip below shows.
    EXPECT_TRUE(colorActions(actionClip(ClipRecordType::color, QStringLiteral("#ffffff"), QString())).isEmpty());
    EXPECT_TRUE(colorActions(actionClip(ClipRecordType::color, std::nullopt, std::nullopt)).isEmpty());
    // Any kind whose text is a notation gets them, after its text conversions.
    const auto all = filteredActions(actionTextClip(QStringLiteral("#336699")), u"");
    // 14 text conversions come first, then 10 colour notations, so index 13 is the last text
    // action and 14 the first colour one.
    EXPECT_EQ(all.size(), 24);
    EXPECT_EQ(all[13].id, QStringLiteral("text.url_decode"));
    EXPECT_EQ(all[14].id, QStringLiteral("color.hex"));
    EXPECT_TRUE(colorActions(actionTextClip(QStringLiteral("hello"))).isEmpty());
    // A translucent colour: rgb and rgba agree.
    const auto translucent = colorActions(actionClip(ClipRecordType::color, std::nullopt, QStringLiteral("#FF000080")));
    EXPECT_EQ(translucent[1].output, translucent[2].output);
    // The last hex pair is the alpha: 0x80 is 128, and 128 / 255 = 0.50196, written as 0.502.
    EXPECT_EQ(translucent[1].output, QStringLiteral("rgba(255, 0, 0, 0.502)"));
}

// ---- Ranking ----

TEST(ActionRanking, Queries)
{
    const ClipRecord hello = actionTextClip(QStringLiteral("hello world"));
    // Results come in score order, not list order: text.uppercase heads the unfiltered list but is
    // fifth here. An id ending in "_case" is not enough for the front group, since camel_case and
    // pascal_case rank behind it.
    EXPECT_EQ(ids(filteredActions(hello, u"case")),
              (QStringList{"text.sentence_case", "text.snake_case", "text.kebab_case", "text.constant_case",
                           "text.uppercase", "text.lowercase", "text.capitalized", "text.camel_case",
                           "text.pascal_case"}));
    EXPECT_EQ(ids(filteredActions(hello, u"up")), QStringList{"text.uppercase"});
    // Every word of the query has to match, so "dec" rules out the Base64 encoder.
    EXPECT_EQ(ids(filteredActions(hello, u"base64 dec")), QStringList{"text.base64_decode"});
    // Letter case and repeated spaces in the query make no difference.
    EXPECT_EQ(ids(filteredActions(hello, u"CASE  Snake")), QStringList{"text.snake_case"});
    // A query of whitespace alone has no words to match and filters nothing out.
    EXPECT_EQ(ids(filteredActions(hello, u" \n\t")), ids(filteredActions(hello, u"")));
    EXPECT_EQ(filteredActions(hello, u"").size(), 14);
    EXPECT_TRUE(filteredActions(hello, u"zzz").isEmpty());
    EXPECT_TRUE(filteredActions(actionClip(ClipRecordType::image, std::nullopt), u"").isEmpty());
}

TEST(ActionRanking, TiersAndAccentInsensitiveContainment)
{
    // Initialised by position: id, title, keywords, output, output type, colour format, validity,
    // error. Reordering the struct's fields means changing this list too.
    ClipRecordAction action{QStringLiteral("color.rgb"), QStringLiteral("Convert to RGB"),
                            {QStringLiteral("rgba"), QStringLiteral("css")}, QStringLiteral("rgb(255, 0, 0)"),
                            ClipRecordType::color, ColorFormat::rgb, true, std::nullopt};
    // The lowest tier that fits is the score. "rgb" also begins the output and lies inside the
    // keyword "rgba", yet it scores 0.
    EXPECT_EQ(action.matchScore(u"rgb"), 0);   // id tail and title word
    EXPECT_EQ(action.matchScore(u"rgba"), 2);  // keyword
    EXPECT_EQ(action.matchScore(u"conv"), 3);  // inside the title
    EXPECT_EQ(action.matchScore(u"255"), 4);   // inside the output
    EXPECT_EQ(action.matchScore(u"cs"), 5);    // inside a keyword
    // Words are scored separately: "rgb" alone gives 0 and "css" gives 2, and the query as a whole
    // gets 2. A word that matches nothing, as in the next check, leaves the action without a
    // score.
    EXPECT_EQ(action.matchScore(u"rgb css"), 2);
    EXPECT_EQ(action.matchScore(u"rgb nope"), std::nullopt);

    ClipRecordAction hsl = action;
    hsl.id = QStringLiteral("color.hsl");
    hsl.title = QStringLiteral("Convert to HSL");
    hsl.output = QStringLiteral("hsl(0 100% 50%)");
    hsl.keywords = {};
    EXPECT_EQ(hsl.matchScore(u"hsl"), 0);
    // With "hsl" gone from the id and title, and the keywords empty, the output is the one place
    // left to match, which brings out tier 1.
    hsl.id = QStringLiteral("color.other");
    hsl.title = QStringLiteral("Other");
    EXPECT_EQ(hsl.matchScore(u"HSL"), 1); // the output begins with "hsl("

    ClipRecordAction accented = action;
    accented.title = QString::fromUtf8("Café Crème");
    accented.output = QString::fromUtf8("ÉTÉ");
    EXPECT_EQ(accented.matchScore(u"creme"), 3); // title words compare exactly; containment ignores accents
    EXPECT_EQ(accented.matchScore(u"cre"), 3);
    // Differs from the title word in letter case only, so it still counts as a whole word, while
    // "creme" without its accent drops to containment.
    EXPECT_EQ(accented.matchScore(QString::fromUtf8("CAFÉ")), 0);
    EXPECT_EQ(accented.matchScore(u"ete"), 4);
    // Found inside both the title (3) and the output (4); the lower tier wins.
    EXPECT_EQ(accented.matchScore(u"e"), 3);
}

// ---- The action record ----

TEST(ClipRecordActionRecord, EqualityCoversEveryField)
{
    const auto actions = colorActions(actionClip(ClipRecordType::color, std::nullopt, QStringLiteral("#FF0000")));
    ClipRecordAction a = actions[0];
    ClipRecordAction b = a;
    EXPECT_EQ(a, b);
    // Equal values must hash alike, or lookups in QHash and QSet would miss them. Nothing is
    // asserted about the hashes of unequal values, because collisions are allowed.
    EXPECT_EQ(qHash(a), qHash(b));
    b.output = QStringLiteral("#FF0001");
    EXPECT_NE(a, b);
    // Starts again from a, so that colorFormat is the single difference in the next check.
    b = a;
    b.colorFormat = std::nullopt;
    EXPECT_NE(a, b);
}

// Save and Paste keeps the converted notation as the text and stores the colour in
// the rgba form that the card's rgb reader accepts.
TEST(ClipRecordActionRecord, SavedContent)
{
    const auto actions = colorActions(actionClip(ClipRecordType::color, std::nullopt, QStringLiteral("rgba(0, 127, 0, 1.0)")));
    const auto hslSaved = actionById(actions, "color.hsl").savedContent();
    ASSERT_TRUE(hslSaved.has_value());
    EXPECT_EQ(hslSaved->type, ClipRecordType::color);
    // Green is 127 / 255 = 0.498 and the other channels are 0, so the lightness is half of that,
    // 24.9%.
    EXPECT_EQ(hslSaved->text, QStringLiteral("hsl(120 100% 24.9%)"));
    EXPECT_EQ(hslSaved->color, QStringLiteral("rgba(0, 127, 0, 1)"));
    EXPECT_EQ(hslSaved->colorFormat, ColorFormat::hsl);
    ASSERT_TRUE(ColorUtils::rgbStringToColor(*hslSaved->color).has_value());

    for (const ClipRecordAction &a : actions) {
        const auto saved = a.savedContent();
        ASSERT_TRUE(saved.has_value()) << a.id.toStdString();
        EXPECT_EQ(saved->text, a.output);
        // Rounding in a notation or in the stored form may move a channel, so one 8-bit step of
        // 1/255 is allowed; the 1e-9 absorbs floating-point error at that limit.
        EXPECT_TRUE(colorNear(ColorUtils::rgbStringToColor(*saved->color), {0, 127 / 255.0, 0, 1}, 1.0 / 255 + 1e-9))
            << a.id.toStdString();
    }

    // savedContent must still report a format when the action carries none; for this hex output it
    // is hex.
    ClipRecordAction noFormat = actionById(actions, "color.hex");
    noFormat.colorFormat = std::nullopt;
    EXPECT_EQ(noFormat.savedContent()->colorFormat, ColorFormat::hex);

    const auto text = actionById(textActions(actionTextClip("Hello")), "text.uppercase").savedContent();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->type, ClipRecordType::text);
    EXPECT_EQ(text->text, QStringLiteral("HELLO"));
    EXPECT_EQ(text->color, std::nullopt);

    // An invalid action has no output to keep, so it saves nothing.
    EXPECT_EQ(actionById(textActions(actionTextClip("100%")), "text.url_decode").savedContent(), std::nullopt);
    // The output is still a valid hex colour, so the link type alone is what makes savedContent
    // return nothing.
    ClipRecordAction link = noFormat;
    link.outputType = ClipRecordType::link;
    EXPECT_EQ(link.savedContent(), std::nullopt);
}

} // namespace
