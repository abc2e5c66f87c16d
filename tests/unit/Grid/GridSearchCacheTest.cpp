/*
 * Runs search queries against small in-memory clip lists and checks three things: which clips
 * match, when a stored result is handed out again, and whether hits are found wherever they lie in
 * a text. Results are compared as lists of ids, so their order counts too. A stored answer and a
 * fresh one look alike from outside, so computeCount() is what tells them apart.
 */
#include "Utils/ClipRecordSearchResultCache.h"

#include <gtest/gtest.h>

namespace {

// An argument left out leaves its field at std::nullopt, so a clip can be built with no searchable
// field, as the last record of the matching test is.
ClipRecord searchClip(std::optional<QString> text, std::optional<QString> linkTitle = std::nullopt,
                      std::optional<QString> sourceApp = std::nullopt) {
    ClipRecord record = ClipRecord::create(ClipRecordType::text);
    record.text = std::move(text);
    record.linkTitle = std::move(linkTitle);
    record.sourceApp = std::move(sourceApp);
    return record;
}

// Keeps the order of the records, so comparing two id lists also checks that a search returns hits
// in list order.
QList<QUuid> recordIds(const QList<ClipRecord>& records) {
    QList<QUuid> result;
    for (const ClipRecord& record : records) result.append(record.id);
    return result;
}

}  // namespace

TEST(GridSearchCache, MatchesTextLinkTitleOrSourceAppIgnoringCaseAndAccents) {
    const QList<ClipRecord> records = {
        searchClip(QStringLiteral("Crème brûlée recipe")),
        searchClip(std::nullopt, QStringLiteral("Résumé Tips"), QStringLiteral("Browser")),
        searchClip(QStringLiteral("plain"), std::nullopt, QStringLiteral("TextEdit")),
        searchClip(QStringLiteral("ÉCOLE")),
        searchClip(std::nullopt),
    };
    // The numbers are indexes into records. Query "e" finds 0 to 3 through Crème, Résumé, TextEdit
    // and ÉCOLE, while clip 4 has no text at all. Spaces in a query count: " recipe" follows a
    // word in clip 0, but nothing stands after "recipe" there.
    struct Case {
        QString query;
        QList<int> expected;
    } cases[] = {
        {QStringLiteral("creme"), {0}},
        {QStringLiteral("BRULEE"), {0}},
        {QStringLiteral("resume"), {1}},
        {QStringLiteral("textedit"), {2}},
        {QStringLiteral("école"), {3}},
        {QStringLiteral("e"), {0, 1, 2, 3}},
        {QStringLiteral(" recipe"), {0}},
        {QStringLiteral("recipe "), {}},
        {QStringLiteral("zzz"), {}},
    };
    for (const Case& c : cases) {
        // A new cache per query, so no case can be answered from the one before it.
        ClipRecordSearchResultCache cache;
        QList<QUuid> expected;
        for (int i : c.expected) expected.append(records[i].id);
        EXPECT_EQ(recordIds(cache.records(c.query, records)), expected) << c.query.toStdString();
    }
}

TEST(GridSearchCache, ServesTheStoredResultUntilTextOrListChanges) {
    QList<ClipRecord> records = {searchClip(QStringLiteral("alpha")), searchClip(QStringLiteral("beta")),
                                 searchClip(QStringLiteral("alphabet"))};
    ClipRecordSearchResultCache cache;
    // "alpha" and "alphabet" match. The second call with the same text and list must leave the
    // count at 1.
    EXPECT_EQ(cache.records(QStringLiteral("alp"), records).size(), 2);
    EXPECT_EQ(cache.records(QStringLiteral("alp"), records).size(), 2);
    EXPECT_EQ(cache.computeCount(), 1);

    // A raised render revision, a move and a new text each compute afresh.
    records[1].renderRevision = records[1].renderRevisionValue() + 1;
    cache.records(QStringLiteral("alp"), records);
    EXPECT_EQ(cache.computeCount(), 2);
    // Ids and revisions stay the same here and just their order differs, so the cache has to
    // notice order as well.
    std::swap(records[0], records[2]);
    EXPECT_EQ(recordIds(cache.records(QStringLiteral("alp"), records)), (QList<QUuid>{records[0].id, records[2].id}));
    EXPECT_EQ(cache.computeCount(), 3);
    cache.records(QStringLiteral("beta"), records);
    EXPECT_EQ(cache.computeCount(), 4);

    // A text change without a new revision is not seen (the revision marks card changes).
    records[1].text = QStringLiteral("gamma");
    EXPECT_EQ(cache.records(QStringLiteral("beta"), records).size(), 1);

    // After removeAll() the same text is computed again; removeAll() on an empty cache is harmless.
    cache.removeAll();
    EXPECT_TRUE(cache.query().isEmpty());
    cache.removeAll();
    EXPECT_TRUE(cache.records(QStringLiteral("beta"), records).isEmpty());
    // Four computations before removeAll() and one after it: clearing drops the result but not the
    // count.
    EXPECT_EQ(cache.computeCount(), 5);
}

TEST(GridSearchCache, FindsHitsAtEveryPositionOfLongAndShortTexts) {
    // Hits at the start, the end and across the matcher's eight-character
    // steps; a hit never spans two clips or two fields.
    QList<ClipRecord> records;
    QList<QUuid> expected;
    for (int i = 0; i < 60; ++i) {
        // Filler of 0 to 22 letters shifts the hit along the text. Clip 7 has seven letters and
        // then "xyz", so its hit covers positions 7 to 9 and crosses the first step of eight.
        const QString filler = QString(i % 23, QLatin1Char('a'));
        const bool hit = i % 7 == 0;
        // Clips that must not match end in "xy" and have a title starting with "z", so a search
        // that joined the two fields would wrongly find "xyz" in them.
        records.append(searchClip(hit ? (i % 2 ? filler + QStringLiteral("xyz") : QStringLiteral("XYZ") + filler) : filler + QStringLiteral("xy"),
                                  QStringLiteral("z title")));
        if (hit) expected.append(records.last().id);
    }
    ClipRecordSearchResultCache cache;
    EXPECT_EQ(recordIds(cache.records(QStringLiteral("xyz"), records)), expected);
    EXPECT_EQ(cache.records(QStringLiteral("y"), records).size(), 60);
    EXPECT_EQ(cache.records(QStringLiteral("xy z"), records).size(), 0);
}
