// Texts too long to lay out whole: the detail shows their beginning with a
// note that they are cut, opens at once, and counts and keeps all of them.
#include "Models/ClipRecord.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Text/TextExcerpt.h"
#include "Views/Cards/RTFTextView.h"
#include "Views/Detail/ClipRecordDetailCutNote.h"
#include "Views/Detail/ClipRecordDetailFooterFormatter.h"
#include "Views/Detail/ClipRecordDetailPlainTextView.h"
#include "Views/Detail/ClipRecordDetailPopoverLayout.h"
#include "Views/Detail/ClipRecordDetailPopoverView.h"
#include "Views/Detail/ClipRecordDetailRichTextContent.h"
#include "Views/Detail/ClipRecordDetailTextContent.h"
#include "support/EnglishTexts.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Feeds the popover from the single clip in record_, so a test calls stored() first and open()
// afterwards.
class DetailLongText : public ::testing::Test {
protected:
    void SetUp() override {
        // The readers are static, shared by every popover view, and this one captures the fixture.
        // TearDown has to replace them, or they would outlive the record_ they refer to.
        ClipRecordDetailPopoverView::setReaders(
            [this](const QUuid& id) -> std::optional<ClipRecord> {
                if (record_.id == id) {
                    return record_;
                }
                return std::nullopt;
            },
            [] { return QList<ClipSpace>(); });
    }
    void TearDown() override {
        ClipRecordDetailPopoverView::setReaders({}, {});
    }

    // Replaces the whole record under a new id. From then on the reader finds nothing for the id
    // of an earlier clip.
    ClipRecord stored(ClipRecordType type, const QString& text) {
        record_ = ClipRecord();
        record_.id = QUuid::createUuid();
        record_.type = type;
        record_.text = text;
        return record_;
    }

    // Builds the popover, shows it and lets it lay out and paint. Whether it
    // left the counting of the text to a worker thread (a text of megabytes
    // takes seconds to count; an ordinary one is counted at once).
    bool open(std::unique_ptr<ClipRecordDetailPopoverView>& view) {
        // An earlier view held by the caller is destroyed by this assignment, so pointers into its
        // widgets must be fetched again. The counting state is asked before any event is
        // processed, since a fast worker could otherwise have finished and made the answer false.
        view = std::make_unique<ClipRecordDetailPopoverView>(record_, nullptr);
        const bool countsAside = view->isCountingText();
        view->show();
        view->repaint();
        QCoreApplication::processEvents();
        return countsAside;
    }

    pelutest::EnglishTexts english_;
    ClipRecord record_;
};

}  // namespace

TEST(TextExcerpt, ShownLengthKeepsBothBoundsAndWholeCharacters) {
    const QString face = QStringLiteral("\U0001F600");  // one character, two UTF-16 units
    const QString accented = QStringLiteral("e\u0301");  // e and a combining acute
    // total bounds the whole excerpt, line bounds each line in it, and lengths are in UTF-16
    // units. Short lines then a long one: the first two take 6 units and the third is cut after
    // 10, giving 16. The four lines with mixed breaks are 8 units each plus breaks of 1, 2 and 1,
    // so all 36 stay. In the last two cases a cut at 10 would fall inside a character, so it moves
    // back to 9.
    struct Case {
        const char* name;
        QString text;
        qsizetype total;
        qsizetype line;
        qsizetype expected;
    } cases[] = {
        {"short text whole", QStringLiteral("one\ntwo"), 100, 10, 7},
        {"empty", QString(), 100, 10, 0},
        {"line exactly at the bound", QString(10, u'x'), 100, 10, 10},
        {"long first line cut at the line bound", QString(25, u'x'), 100, 10, 10},
        {"short lines then a long one", QStringLiteral("ab\ncd\n") + QString(25, u'x'), 100, 10, 16},
        {"every break kind starts a line", QStringLiteral("xxxxxxxx\rxxxxxxxx\r\nxxxxxxxx\u2029xxxxxxxx"), 100, 10,
         36},
        {"a line separator does not", QStringLiteral("xxxxxxxx\u2028xxxxxxxx"), 100, 10, 10},
        {"many short lines cut at the total bound", QStringLiteral("abc\n").repeated(10), 22, 10, 22},
        {"a cut never splits a surrogate pair", QString(9, u'x') + face + QString(5, u'x'), 100, 10, 9},
        {"nor a letter from its mark", QString(9, u'x') + accented + QString(5, u'x'), 100, 10, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextExcerpt::shownLength(c.text, c.total, c.line), c.expected) << c.name;
    }
    // 2000 lines of 26 units make 52,000 units, which the default bounds leave whole.
    const QString ordinary = QStringLiteral("An ordinary line of text.\n").repeated(2000);
    EXPECT_EQ(TextExcerpt::shown(ordinary), ordinary);
}

TEST_F(DetailLongText, AOneLineTextOfMegabytesOpensAtOnceShowingItsBeginningAndANote) {
    // No spaces: the slowest text to wrap.
    const QString text(2'000'000, u'x');
    stored(ClipRecordType::text, text);
    std::unique_ptr<ClipRecordDetailPopoverView> view;
    EXPECT_TRUE(open(view)) << "counted on the main thread";

    auto* content = qobject_cast<ClipRecordDetailTextContent*>(view->layoutView()->content());
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->isCut());
    // The text has no line break, so the bound for one line decides the cut, not the larger one
    // for the whole text.
    EXPECT_EQ(content->textView()->toPlainText(), text.left(TextExcerpt::maxLineLength));
    ASSERT_TRUE(content->cutNote()->isVisible());
    EXPECT_EQ(content->cutNote()->text(), L10n::shared().text(QStringLiteral("card.detail.text_cut")));
    EXPECT_TRUE(content->cutNote()->text().startsWith(QStringLiteral("Only the beginning")));
    // The note is already on screen, so this shows that it follows a change of language. English
    // has to be set again before the footer texts are compared.
    L10n::shared().setLanguage(QStringLiteral("de"));
    EXPECT_TRUE(content->cutNote()->text().startsWith(QStringLiteral("Nur der Anfang")));
    L10n::shared().setLanguage(QStringLiteral("en"));

    // The clip keeps all of it, and the footer counts all of it.
    EXPECT_EQ(view->clipRecord().text, text);
    // The footer totals are complete only when the worker is done. They come from the full text:
    // with no space or break in it, two million characters are one word on one line.
    ASSERT_TRUE(pelutest::waitUntil([&] { return !view->isCountingText(); }, std::chrono::seconds(60)));
    EXPECT_EQ(view->footerRows(),
              (QList<QStringList>{{"2,000,000 characters", "1 word", "1 line"}}));
}

TEST_F(DetailLongText, ManyShortLinesShowUpToTheTotalBoundAndAnOrdinaryTextShowsWhole) {
    const QString line = QStringLiteral("a line of an ordinary log file\r\n");
    // Each line is 32 units with its break, so this repeats it until the text is about three times
    // the total bound, while no line comes near its own bound.
    const QString longText = line.repeated(int(3 * TextExcerpt::maxLength / line.size()));
    stored(ClipRecordType::text, longText);
    std::unique_ptr<ClipRecordDetailPopoverView> view;
    EXPECT_TRUE(open(view)) << "counted on the main thread";
    auto* content = qobject_cast<ClipRecordDetailTextContent*>(view->layoutView()->content());
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->isCut());
    const QString shown = content->textView()->toPlainText();
    // Each 32-unit line loses one unit when its two-unit break becomes one, about 3 percent. Nine
    // tenths of the bound leaves room for that.
    EXPECT_GT(shown.size(), TextExcerpt::maxLength * 9 / 10);  // line breaks normalised
    // The stored text is cut first and its breaks are changed afterwards, because the bound
    // applies to the text before its breaks are normalised.
    EXPECT_TRUE(longText.left(TextExcerpt::maxLength).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    .startsWith(shown));

    const QString ordinary = line.repeated(1000);
    stored(ClipRecordType::text, ordinary);
    EXPECT_FALSE(open(view));
    // The old content went away with the previous view, so the pointer is fetched from the new
    // one.
    content = qobject_cast<ClipRecordDetailTextContent*>(view->layoutView()->content());
    ASSERT_TRUE(content);
    EXPECT_FALSE(content->isCut());
    EXPECT_FALSE(content->cutNote()->isVisible());
    EXPECT_EQ(content->textView()->toPlainText(), QString(ordinary).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_FALSE(view->isCountingText());
    // The text ends with a break, and the empty line after it counts too: 1000 + 1.
    EXPECT_EQ(view->footerRows().first().last(), QStringLiteral("1,001 lines"));
}

TEST_F(DetailLongText, RichTextOfOneLongParagraphShowsItsBeginning) {
    // The words take 10,000 units and run straight into the x's with no break, so the document is
    // one paragraph.
    const QString words = QStringLiteral("word ").repeated(2000);
    for (const qsizetype size : {qsizetype(20'000), qsizetype(2'000'000)}) {
        // A small document is read at once, a large one on a worker thread.
        const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\b ") + words + QString(size, u'x') +
                            QStringLiteral("}");
        // The content widget below is built straight from this record and does not go through the
        // popover's readers.
        ClipRecord record = stored(ClipRecordType::richText, QStringLiteral("plain"));
        record.richText = rtf;
        record.richTextFormat = RichTextFormat::rtf;
        record_ = record;
        ClipRecordDetailRichTextContent content(record);
        // Asked right after construction, before events run, so a large document must still be
        // reading here. One million merely separates the two sizes of the loop.
        EXPECT_EQ(content.isReading(), size > 1'000'000) << size;
        // The widget has to be shown, because isVisible on the note is false while a parent is
        // hidden.
        content.resize(732, 470);
        content.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(pelutest::waitUntil([&] { return !content.isReading(); }, std::chrono::seconds(60)));
        QCoreApplication::processEvents();
        auto* text = qobject_cast<RTFTextView*>(content.body());
        ASSERT_TRUE(text) << size;
        const QString shown = text->toPlainText();
        EXPECT_LE(shown.size(), TextExcerpt::maxLineLength) << size;  // one line: laid out up to its bound
        EXPECT_TRUE(shown.startsWith(QStringLiteral("word word"))) << size;
        QTextCursor cursor(text->document());
        // charFormat describes the character before the cursor, so position 1 reads the first
        // letter, which the RTF sets in bold.
        cursor.setPosition(1);
        EXPECT_GT(cursor.charFormat().fontWeight(), int(QFont::Normal)) << size;  // formats are kept
        EXPECT_TRUE(content.cutNote()->isVisible()) << size;
    }
}
