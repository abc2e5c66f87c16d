/*
 * Checks the emoji table, its font and the keyword search that works on both table and keyword
 * file. The table tests pin down the sections, their order and their counts, and that the keyword
 * file covers the same emoji. The index tests first search small indexes built in place, then go
 * through the asynchronous search, which loads the keyword file on its own. The path of that file
 * is shared by the whole process, so the tests that depend on it set it first, and the one that
 * changes it puts the built-in file back.
 */
#include "Views/Components/EmojiPicker/EmojiCategoryItem.h"
#include "Views/Components/EmojiPicker/EmojiFont.h"
#include "Views/Components/EmojiPicker/EmojiPicker.h"

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QTextLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Counts the boundaries after the start of the text. One user-perceived character has a single
// such boundary, at its end, however many code points it is made of; an empty text gives 0.
int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

// Runs searchAsync and waits for its answer on the main thread.
std::optional<QStringList> searchAndWait(const QString& keyword) {
    // Being optional, it keeps an answer with no results apart from no answer yet. The wait runs
    // the event loop, which lets an answer arrive on this thread.
    std::optional<QStringList> answer;
    EmojiPicker::searchAsync(keyword, [&](const QStringList& results) { answer = results; });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 10000)) {
        ADD_FAILURE() << "no answer for " << keyword.toStdString();
    }
    return answer;
}

const QString thumbsUp = QStringLiteral("👍");

TEST(EmojiTable, EightSectionsOfTheTableInOrderEveryEntryOneGrapheme) {
    const QList<EmojiCategoryItem>& items = EmojiCategoryItem::all();
    ASSERT_EQ(items.size(), 8);
    // Compared by position, so the order of the sections counts too. The sizes add up to 1864, the
    // number of distinct emoji expected below, which leaves no room for one listed in two
    // sections.
    const QList<QPair<QString, int>> expected = {{"smileys", 480}, {"animals", 214}, {"food", 130},
                                                 {"activity", 121}, {"travel", 131}, {"objects", 226},
                                                 {"symbols", 302}, {"flags", 260}};
    QSet<QString> seen;
    int withJoiner = 0;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rawValue(items[i].id), expected[i].first);
        EXPECT_EQ(items[i].emojis.size(), expected[i].second) << expected[i].first.toStdString();
        for (const QString& emoji : items[i].emojis) {
            // Joiner sequences, flags and keycaps are one user-perceived character each.
            EXPECT_EQ(graphemeCount(emoji), 1) << emoji.toStdString();
            EXPECT_FALSE(seen.contains(emoji)) << emoji.toStdString();
            seen.insert(emoji);
            // Counts the emoji that contain a zero-width joiner, not the joiners: a family with
            // several of them adds 1.
            withJoiner += emoji.contains(QChar(0x200D)) ? 1 : 0;
        }
    }
    EXPECT_EQ(seen.size(), 1864);
    EXPECT_EQ(withJoiner, 222);
    for (const char* sequence : {"🏳️‍🌈", "❤️‍🔥", "🐻‍❄️", "👨‍👩‍👦", "🏴‍☠️", "🧑‍💻"}) {
        EXPECT_TRUE(seen.contains(QString::fromUtf8(sequence))) << sequence;
    }
    EXPECT_EQ(items[0].title, QStringLiteral("表情符号与人物"));
    EXPECT_EQ(items[7].emojis.first(), QStringLiteral("🏳️"));
    EXPECT_EQ(items[7].emojis.last(), QStringLiteral("🇿🇼"));
}

TEST(EmojiTable, TheEmojiFontDrawsEveryEntryAsOneGlyph) {
    // Stops the test here, because without this font the glyphs counted below would come from some
    // other one.
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
        << "fonts-noto-color-emoji is missing (scripts/install-deps.sh installs it)";
    const QFont font = EmojiFont::font(32);
    int undrawable = 0;
    for (const EmojiCategoryItem& item : EmojiCategoryItem::all()) {
        for (const QString& emoji : item.emojis) {
            QTextLayout layout(EmojiFont::displayText(emoji), font);
            // A text layout has no glyphs until a line has been created between beginLayout and
            // endLayout.
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            QList<quint32> glyphs;
            for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes();
            // A sequence the font cannot join comes out as several glyphs, which would show as
            // separate pictures in one cell.
            EXPECT_EQ(glyphs.size(), 1) << emoji.toStdString();
            // A missing picture (glyph 0) is known, so its cell draws a placeholder instead.
            EXPECT_EQ(EmojiFont::canDraw(emoji), !glyphs.contains(0)) << emoji.toStdString();
            undrawable += EmojiFont::canDraw(emoji) ? 0 : 1;
        }
    }
    EXPECT_LE(undrawable, 7);  // the Emoji 16.0 entries, newer than Debian 12's font
}

TEST(EmojiTable, TheKeywordFileNamesExactlyTheTableEveryEmojiWithKeywords) {
    QFile file(QStringLiteral(":/emoji/EmojiKeywords.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is one object with the emoji as keys and arrays of keywords as values. Anything
    // that does not parse gives an empty object and fails at the size check.
    const QJsonObject keywords = QJsonDocument::fromJson(file.readAll()).object();
    QSet<QString> table;
    for (const EmojiCategoryItem& item : EmojiCategoryItem::all()) {
        for (const QString& emoji : item.emojis) table.insert(emoji);
    }
    // Equal sizes, together with each emoji of the table being found below, mean that the file has
    // no extra keys either.
    EXPECT_EQ(keywords.size(), table.size());
    for (const QString& emoji : table) {
        ASSERT_TRUE(keywords.contains(emoji)) << emoji.toStdString();
        EXPECT_FALSE(keywords.value(emoji).toArray().isEmpty()) << emoji.toStdString();
    }
}

TEST(EmojiKeywordIndex, KeywordTermsSplitAtEverythingButLettersMarksAndNumbers) {
    const QList<QPair<QString, QStringList>> cases = {
        {"thumbs up", {"thumbs", "up"}},
        {"t-shirt", {"t", "shirt"}},
        {"flag: Sark", {"flag", "Sark"}},
        {"+1", {"1"}},
        {"拇指向上", {"拇指向上"}},
        {"  ", {}},
    };
    // The terms keep their case, as "Sark" shows, and a keyword of spaces alone gives none.
    for (const auto& [keyword, terms] : cases) {
        EXPECT_EQ(EmojiPicker::keywordTerms(keyword), terms) << keyword.toStdString();
    }
}

TEST(EmojiKeywordIndex, SearchMatchesWordsExactlyThenByPrefixAndNeedsEveryWord) {
    // The first entry has a blank keyword and the same keyword in two spellings, "Thumbs Up" and
    // "thumbs up", for the checks on the index at the end.
    const EmojiPicker::Index index = EmojiPicker::buildIndex({
        {thumbsUp, {"Thumbs Up", "  ", "thumbs up", "hand"}},
        {"🐱", {"cat", "animal"}},
        {"🗂️", {"category"}},
        {"👕", {"t-shirt"}},
        {"🇺🇳", {"flag", "united nations"}},
        {"✋", {"hand", "raised hand"}},
    });
    const QList<QPair<QString, QStringList>> cases = {
        {"thumbs", {thumbsUp}},
        {"UP", {thumbsUp}},
        {"thu", {thumbsUp}},
        {"thumbs up", {thumbsUp}},
        {"thumbsup", {}},
        {"thumbs-up", {}},
        {"cat", {"🐱"}},            // an exact term is never widened to "category"
        {"cate", {"🗂️"}},
        {"t shirt", {"👕"}},
        {"t-shirt", {}},
        {"hand", {thumbsUp, "✋"}},  // smileys order: 👍 comes before ✋ in the table
        {"raised hand", {"✋"}},
        {"hand nothing", {}},
        {"flag thumbs", {}},
        {"hand flag", {}},
        // Words are separated by any white space, as input methods and pastes give it.
        {QStringLiteral("thumbs\u3000up"), {thumbsUp}},
        {QStringLiteral("raised\u00A0hand"), {"✋"}},
        {QStringLiteral("raised\thand\n"), {"✋"}},
        {QStringLiteral("\u2003raised\u3000\u3000hand\u2029"), {"✋"}},
    };
    for (const auto& [query, found] : cases) {
        // Queries are split at white space only, while keywords are also split at punctuation. So
        // "t shirt" finds the two terms of "t-shirt", but the query "t-shirt" stays one word that
        // matches neither. For "hand flag" each word has matches, yet no emoji has both, and the
        // result is empty.
        EXPECT_EQ(EmojiPicker::search(index, query), found) << query.toStdString();
    }
    // Blank keywords are dropped; a keyword listed twice holds its emoji once.
    for (const EmojiPicker::Entry& entry : index) {
        EXPECT_FALSE(entry.keyword.trimmed().isEmpty());
        EXPECT_EQ(entry.emojis.size(), QSet<QString>(entry.emojis.begin(), entry.emojis.end()).size());
    }
}

TEST(EmojiKeywordIndex, ResultsComeInSectionOrderAndUnknownEmojiLast) {
    const EmojiPicker::Index index = EmojiPicker::buildIndex({
        {"🇫🇷", {"blue"}},
        {"💙", {"blue"}},
        {"🐳", {"blue"}},
        {"🥶", {"blue"}},
        {"X", {"blue"}},
    });
    // The entries went in with the flag first and the face almost last, so this order can only
    // come from the table. "X" is not in the table and goes to the end.
    EXPECT_EQ(EmojiPicker::search(index, "blue"), QStringList({"🥶", "🐳", "💙", "🇫🇷", "X"}));
}

TEST(EmojiKeywordIndex, AsyncSearchAnswersOnTheMainThreadFromTheBuiltInFile) {
    // Set again here because another test may have left a different path behind.
    EmojiPicker::setKeywordsFileForTesting(QStringLiteral(":/emoji/EmojiKeywords.json"));
    // Blank keywords answer at once, without the queue.
    bool answeredAtOnce = false;
    EmojiPicker::searchAsync(QStringLiteral("   "), [&](const QStringList& r) { answeredAtOnce = r.isEmpty(); });
    // Checked without running the event loop in between, so the callback must have been called
    // before searchAsync returned.
    EXPECT_TRUE(answeredAtOnce);

    QThread* answeredOn = nullptr;
    std::optional<QStringList> answer;
    EmojiPicker::searchAsync(QStringLiteral("thumbs up"), [&](const QStringList& r) {
        answeredOn = QThread::currentThread();
        answer = r;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    // The callback noted the thread it ran on. Callers may touch widgets in it only if that is the
    // thread that asked.
    EXPECT_EQ(answeredOn, QThread::currentThread());
    EXPECT_TRUE(answer->contains(thumbsUp));
    EXPECT_TRUE(EmojiPicker::isLoaded());
    for (const char* query : {"thumbs", "UP", "thu", "拇指"}) {
        EXPECT_TRUE(searchAndWait(QString::fromUtf8(query))->contains(thumbsUp)) << query;
    }
    // The query is a single word that is neither a term nor the start of one for this emoji, whose
    // terms are "thumbs" and "up".
    EXPECT_FALSE(searchAndWait(QStringLiteral("thumbsup"))->contains(thumbsUp));
    EXPECT_TRUE(searchAndWait(QStringLiteral("rainbow flag"))->contains(QStringLiteral("🏳️‍🌈")));
    // The ideographic space a CJK input method types between words.
    EXPECT_TRUE(searchAndWait(QStringLiteral("cat\u3000face"))->contains(QStringLiteral("🐱")));
}

TEST(EmojiKeywordIndex, AMissingOrBrokenFileFindsNothingAndIsTriedAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("EmojiKeywords.json"));
    // Nothing exists at this path yet, so the first search meets a missing file.
    EmojiPicker::setKeywordsFileForTesting(path);
    EXPECT_EQ(searchAndWait(QStringLiteral("cat")), QStringList());
    // A failed load is not counted as loaded, which is what lets a later search read the file
    // again.
    EXPECT_FALSE(EmojiPicker::isLoaded());

    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(R"({"🐱": "cat"})");  // a value that is not an array
    broken.close();
    // The text is valid JSON, but its value has the wrong type. It must count as a failed load and
    // not as an index without entries, or the good file would never be read.
    EXPECT_EQ(searchAndWait(QStringLiteral("cat")), QStringList());
    EXPECT_FALSE(EmojiPicker::isLoaded());

    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::WriteOnly | QIODevice::Truncate));
    good.write(R"({"🐱": ["cat"]})");
    good.close();
    // The path was not set again since the failures, so this result shows that the search itself
    // went back to the file.
    EXPECT_EQ(searchAndWait(QStringLiteral("cat")), QStringList({"🐱"}));
    // The temporary folder goes away with this test, and later searches in the process would
    // otherwise look for their keywords there.
    EmojiPicker::setKeywordsFileForTesting(QStringLiteral(":/emoji/EmojiKeywords.json"));
}

}  // namespace
