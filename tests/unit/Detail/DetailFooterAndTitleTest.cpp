/*
 * Checks the texts around a clip's details: the footer rows for text, images, files, videos and
 * colors, and the title for each kind of clip. Records are built in memory by footerClip and
 * footerFile, passed to the formatter or to ClipRecordDetailPresentation, and the returned strings
 * are compared with literals. Those literals depend on language and locale, so such tests run in
 * the DetailTexts fixture. The joining of footer items into plain text or markup is tested
 * separately, without it.
 */
#include "Models/ClipRecord.h"
#include "Base/Constants.h"
#include "Utils/Text/DataSizeUtils.h"
#include "Utils/Localization/L10n.h"
#include "Views/Detail/ClipRecordDetailFooterFormatter.h"
#include "Views/Detail/ClipRecordDetailFooterInfoView.h"
#include "Views/Detail/ClipRecordDetailPresentation.h"
#include "support/EnglishTexts.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>

#include <atomic>
#include <gtest/gtest.h>

namespace {

namespace Footer = ClipRecordDetailFooterFormatter;

// English texts and an English locale for the test; restored afterwards.
class DetailTexts : public ::testing::Test {
protected:
    // Being a member, it is built before a test's body and destroyed after it, even when an
    // assertion ends the test early. A test may therefore switch the language without switching it
    // back.
    pelutest::EnglishTexts english_;
};

// Size and folder flag come from the arguments, not from the disk, so the paths given need not
// exist.
FileRecord footerFile(const QString& path, qint64 size, qint64 secondsFromEpoch = 0, bool isDirectory = false,
                      std::optional<QString> metadata = std::nullopt) {
    return FileRecord(QUuid::createUuid(), path, size, QDateTime::fromSecsSinceEpoch(secondsFromEpoch, Qt::UTC),
                      isDirectory, std::nullopt, metadata);
}

ClipRecord footerClip(ClipRecordType type) {
    ClipRecord record;
    record.id = QUuid::createUuid();
    record.type = type;
    return record;
}

}  // namespace

TEST_F(DetailTexts, TextCountsTable) {
    // Lines are the line breaks plus one, but an empty text has 0. "a\r\nb" has 3 characters and 2
    // lines, because \r\n counts as one character and one break. Words are runs between white
    // space, the no-break space included, so the Chinese sentence is a single word.
    struct Case {
        QString text;
        QStringList expected;
    } cases[] = {
        {QString(), {"0 characters", "0 words", "0 lines"}},
        {QStringLiteral("hello"), {"5 characters", "1 word", "1 line"}},
        {QStringLiteral("a\n"), {"2 characters", "1 word", "2 lines"}},
        {QStringLiteral("a\r\nb"), {"3 characters", "2 words", "2 lines"}},
        {QStringLiteral("a\rb"), {"3 characters", "2 words", "2 lines"}},
        {QStringLiteral(" \n \u00A0"), {"4 characters", "0 words", "2 lines"}},
        {QStringLiteral("这是一个没有空格的句子"), {"11 characters", "1 word", "1 line"}},
        // A flag and a family emoji are one character each.
        {QStringLiteral("\U0001F1E9\U0001F1EA \U0001F468\u200D\U0001F469\u200D\U0001F467"),
         {"3 characters", "2 words", "1 line"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Footer::textInfo(c.text), c.expected) << c.text.toStdString();
    }
}

// A text of megabytes is counted in pieces (so a stop is seen soon): the
// pieces must not change a count, wherever a piece of fixed size would end
// (inside a letter with two marks, inside a flag).
TEST_F(DetailTexts, LongTextsCountTheSameInPiecesAndStopWhenAsked) {
    QString text;
    for (int i = 0; i < 40; ++i) {
        // One round is 30011*3 + 5 + 7001*4 + 2 = 118044 UTF-16 units, and forty rounds make about
        // 4.7 million. A letter takes three units and a flag four, so a cut at a fixed distance
        // can fall inside either.
        text += QStringLiteral("e\u0301\u0302").repeated(30011) + QStringLiteral(" ab\r\n") +
                QStringLiteral("\U0001F1E9\U0001F1EA").repeated(7001) + QStringLiteral("xy");
    }
    qint64 characters = 0;
    // The reference count: one finder walks the whole text in a single pass. It starts at 0 and
    // returns -1 past the end, so each successful step closes one character.
    QTextBoundaryFinder whole(QTextBoundaryFinder::Grapheme, text);
    while (whole.toNextBoundary() != -1) {
        ++characters;
    }
    const auto counts = Footer::textCounts(text);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->characters, characters);
    // "ab" forty times; each run of flags and "xy" runs on into the next letters.
    EXPECT_EQ(counts->words, 81);
    // Forty \r\n breaks plus one. A pair split between two pieces and counted twice would give
    // more.
    EXPECT_EQ(counts->lines, 41);
    // Both overloads must give the same strings, whether they start from the text or from finished
    // counts.
    EXPECT_EQ(Footer::textInfo(text), Footer::textInfo(*counts));

    // Set before the call, so the count is stopped from the start. The result is then empty, not a
    // partial count that could be taken for a full one.
    std::atomic<bool> stop(true);
    EXPECT_FALSE(Footer::textCounts(text, &stop));
}

TEST_F(DetailTexts, CountsFollowTheLocaleDigitGrouping) {
    const QString text(1234, QLatin1Char('x'));
    EXPECT_EQ(Footer::textInfo(text).first(), QStringLiteral("1,234 characters"));
    // Both switches are needed: the expected text has German digit grouping as well as German
    // words.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    L10n::shared().setLanguage(QStringLiteral("de"));
    EXPECT_EQ(Footer::textInfo(text).first(), QStringLiteral("1.234 Zeichen"));
    QList<FileRecord> many;
    // More than 999 files, so that the count gets a separator at all.
    for (int i = 0; i < 1500; ++i) {
        many << footerFile(QStringLiteral("/tmp/f%1").arg(i), 0);
    }
    EXPECT_EQ(Footer::filesInfo(many).first(), QStringLiteral("1.500 Dateien"));
}

TEST(DetailFooterInfoView, EmptyItemsAndRowsLeaveNoTrace) {
    // The empty item goes together with its separator, and a row of nothing but empty items goes
    // together with its line break. Three rows thus give two lines.
    const QList<QStringList> rows{{"A", "", "B"}, {""}, {"C"}};
    EXPECT_EQ(ClipRecordDetailFooterInfoView::plainText(rows), QStringLiteral("A  •  B\nC"));
    EXPECT_EQ(ClipRecordDetailFooterInfoView::plainText({{""}, {}}), QString());
    // Item text is shown as text, never as markup.
    const QString html = ClipRecordDetailFooterInfoView::attributedText({{"<b>x</b>"}}, ColorScheme::light);
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
}

TEST_F(DetailTexts, ImageRowsAndTitles) {
    ClipRecord image = footerClip(ClipRecordType::image);
    // A width of 0 counts as unknown, just like the missing height below; one bad side is enough
    // to drop the whole size.
    image.imageWidth = 0;
    image.imageHeight = 100;
    image.imageFormat = ImageFormat::png;
    EXPECT_EQ(Footer::imageInfo(image), (QList<QStringList>{{"PNG", "Unknown"}}));
    image.imageWidth = 3000;
    image.imageHeight = std::nullopt;
    EXPECT_EQ(Footer::imageInfo(image).first().at(1), QStringLiteral("Unknown"));
    image.imageHeight = 2000;
    EXPECT_EQ(Footer::imageInfo(image).first().at(1), QStringLiteral("3000x2000"));
    EXPECT_EQ(ClipRecordDetailPresentation::title(image), QStringLiteral("PNG Image"));

    // Format from the path; the file lies outside our image folder: a path row.
    QTemporaryDir dir;
    const QString webp = dir.filePath(QStringLiteral("photo.webp"));
    // With no stored format the name is taken from the path's ending. No photo.webp is written
    // here, so the content cannot supply it.
    image.imageFormat = std::nullopt;
    image.imageFilePath = webp;
    const auto rows = Footer::imageInfo(image);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0], QStringLiteral("WEBP"));
    EXPECT_EQ(rows[1], QStringList{webp});

    // A file of our own image folder (also in a sub-folder): no path row.
    const QString managed = QDir(Constants::appSupportURL()).filePath(QStringLiteral("PasteboardImages/sub"));
    ASSERT_TRUE(QDir().mkpath(managed));
    image.imageFilePath = managed + QStringLiteral("/A.png");
    EXPECT_EQ(Footer::imageInfo(image).size(), 1);

    // Neither format nor path is left, so the footer and the title both fall back to the general
    // word.
    image.imageFilePath = std::nullopt;
    EXPECT_EQ(Footer::imageInfo(image).first().first(), QStringLiteral("Image"));
    EXPECT_EQ(ClipRecordDetailPresentation::title(image), QStringLiteral("Image"));
}

TEST_F(DetailTexts, FilesRowsAndTitles) {
    ClipRecord files = footerClip(ClipRecordType::files);
    files.files = QList<FileRecord>{footerFile(QStringLiteral("/tmp/Report.pdf"), 1500)};
    // A single file shows its path and size. Expected sizes go through DataSizeUtils, so this test
    // does not fix how sizes are written.
    EXPECT_EQ(Footer::filesInfo(*files.files), (QStringList{"/tmp/Report.pdf", DataSizeUtils::formatBytesToReadableSize(1500)}));
    EXPECT_EQ(ClipRecordDetailPresentation::title(files), QStringLiteral("PDF File"));
    files.files = QList<FileRecord>{footerFile(QStringLiteral("/tmp/README"), 10)};
    EXPECT_EQ(ClipRecordDetailPresentation::title(files), QStringLiteral("File"));
    // The folder flag wins over the ending: "folder.d" is titled "Folder", not "D File".
    files.files = QList<FileRecord>{footerFile(QStringLiteral("/tmp/folder.d"), 10, 0, true)};
    EXPECT_EQ(ClipRecordDetailPresentation::title(files), QStringLiteral("Folder"));
    // Several files show their number and total size instead of paths: 1000000 + 2000000 + 500000
    // = 3500000 bytes.
    files.files = QList<FileRecord>{footerFile("/a", 1000000), footerFile("/b", 2000000), footerFile("/c", 500000)};
    EXPECT_EQ(Footer::filesInfo(*files.files), (QStringList{"3 files", DataSizeUtils::formatBytesToReadableSize(3500000)}));
    EXPECT_EQ(ClipRecordDetailPresentation::title(files), QStringLiteral("3 Files"));
    files.files = std::nullopt;
    EXPECT_EQ(ClipRecordDetailPresentation::title(files), QStringLiteral("File"));
    EXPECT_EQ(Footer::filesInfo({}), (QStringList{"0 files", DataSizeUtils::formatBytesToReadableSize(0)}));
}

TEST_F(DetailTexts, VideoRows) {
    ClipRecord video = footerClip(ClipRecordType::video);
    video.files = QList<FileRecord>{footerFile(QStringLiteral("/tmp/clip.mov"), 2500000)};
    VideoFileMetadata metadata;
    // In seconds: 75 is shown as 1:15. The metadata has no format yet, so the first item, MOV,
    // comes from the file's ending.
    metadata.duration = 75;
    metadata.dimensions = QStringLiteral("1920x1080");
    metadata.codec = QStringLiteral("H.264");
    EXPECT_EQ(Footer::videoInfo(video, metadata),
              (QList<QStringList>{{"MOV", "1:15", "1920x1080", "H.264", DataSizeUtils::formatBytesToReadableSize(2500000)}, {"/tmp/clip.mov"}}));
    // Before metadata is there, the duration keeps its place as "--:--", while dimensions and
    // codec are left out. The size still shows because it comes from the file record.
    EXPECT_EQ(Footer::videoInfo(video, std::nullopt),
              (QList<QStringList>{{"MOV", "--:--", DataSizeUtils::formatBytesToReadableSize(2500000)}, {"/tmp/clip.mov"}}));
    // A format in the metadata goes before the file's ending in the footer. The title takes no
    // metadata and stays "MOV Video".
    metadata.format = QStringLiteral("QuickTime");
    EXPECT_EQ(Footer::videoInfo(video, metadata).first().first(), QStringLiteral("QuickTime"));
    EXPECT_EQ(ClipRecordDetailPresentation::title(video), QStringLiteral("MOV Video"));
    // An empty list rather than a missing one. The metadata is still passed, yet the footer is the
    // single row "No files".
    video.files = QList<FileRecord>{};
    EXPECT_EQ(Footer::videoInfo(video, metadata), (QList<QStringList>{{"No files"}}));
    EXPECT_EQ(ClipRecordDetailPresentation::title(video), QStringLiteral("Video"));
}

TEST_F(DetailTexts, ColorRows) {
    ClipRecord color = footerClip(ClipRecordType::color);
    color.colorFormat = ColorFormat::lab;
    color.text = QStringLiteral("lab(50% 40 30)");
    EXPECT_EQ(Footer::colorInfo(color), (QStringList{"Lab", "lab(50% 40 30)"}));
    // With no stored format the name is read off the value itself, here HEX from the leading #,
    // and the value is shown trimmed.
    color.colorFormat = std::nullopt;
    color.text = QStringLiteral("  #00ff00 ");
    EXPECT_EQ(Footer::colorInfo(color), (QStringList{"HEX", "#00ff00"}));
    // Text of nothing but spaces counts as missing, so the value comes from the color field
    // instead.
    color.text = QStringLiteral("   ");
    color.color = QStringLiteral("rgba(1, 2, 3, 1)");
    EXPECT_EQ(Footer::colorInfo(color), (QStringList{"RGBA", "rgba(1, 2, 3, 1)"}));
    // Now neither field gives a value: a single general label is left, with no empty second item.
    color.color = std::nullopt;
    EXPECT_EQ(Footer::colorInfo(color), (QStringList{"Format"}));
    EXPECT_EQ(ClipRecordDetailPresentation::title(color), QStringLiteral("Color"));
}

TEST_F(DetailTexts, KindTitles) {
    // These records have no content at all, so the titles must come from the type alone.
    EXPECT_EQ(ClipRecordDetailPresentation::title(footerClip(ClipRecordType::text)), QStringLiteral("Text"));
    EXPECT_EQ(ClipRecordDetailPresentation::title(footerClip(ClipRecordType::richText)), QStringLiteral("Rich Text"));
    EXPECT_EQ(ClipRecordDetailPresentation::title(footerClip(ClipRecordType::link)), QStringLiteral("Link"));
}
