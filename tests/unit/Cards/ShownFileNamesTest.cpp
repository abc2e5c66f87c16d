// What the cards and the detail show of a stored file name: the name's own
// bytes read as UTF-8, never the characters that carry a byte in the store,
// on one line and in the order its characters are stored.
#include "Models/ClipRecord.h"
#include "Utils/FileUtils.h"
#include "Views/Cards/ClipCardSnapshot.h"
#include "Views/Detail/ClipRecordDetailFileInfo.h"
#include "Views/Detail/ClipRecordDetailFooterFormatter.h"
#include "Views/Detail/ClipRecordDetailMultipleFilesContent.h"
#include "Views/Detail/ClipRecordDetailPresentation.h"
#include "Views/Detail/ClipRecordDetailSingleFileContent.h"
#include "support/EnglishTexts.h"

#include <QLabel>
#include <QListView>
#include <gtest/gtest.h>

namespace {

namespace Footer = ClipRecordDetailFooterFormatter;

// A folder whose own name is Latin-1: it shows in every path line.
const QByteArray folder = "/nonexistent-pelu/d\xE9j\xE0";
const QString shownFolder = QString::fromUtf8("/nonexistent-pelu/d\xEF\xBF\xBDj\xEF\xBF\xBD");

struct Name {
    const char* what;
    QByteArray bytes;  // the name on disk
    QString shown;     // what every place shows of it
};

const QList<Name>& names() {
    static const QList<Name> list = {
        {"ASCII", "plain.txt", QStringLiteral("plain.txt")},
        {"UTF-8 e-acute", "caf\xC3\xA9.txt", QStringLiteral(u"caf\u00E9.txt")},
        {"Latin-1 0xE9", "caf\xE9.txt", QStringLiteral(u"caf\uFFFD.txt")},
        {"U+EFE9", "note\xEE\xBF\xA9x.txt", QStringLiteral(u"note\uEFE9x.txt")},
        {"U+EF80 and U+EFFF", "\xEE\xBE\x80-\xEE\xBF\xBF", QStringLiteral(u"\uEF80-\uEFFF")},
        {"a newline", "two\nlines.txt", QStringLiteral(u"two\u240Alines.txt")},
        // Characters that break the line or reorder the rest show as their
        // abbreviations, the name's characters staying in stored order.
        {"U+2028 line separator", "two\xE2\x80\xA8lines.txt", QStringLiteral(u"two\u27E8LSEP\u27E9lines.txt")},
        {"U+2029 paragraph separator", "two\xE2\x80\xA9paras.txt",
         QStringLiteral(u"two\u27E8PSEP\u27E9paras.txt")},
        {"U+0085 NEL and U+009B", "a\xC2\x85" "b\xC2\x9B" "c", QStringLiteral(u"a\u27E8NEL\u27E9b\u27E8CSI\u27E9c")},
        {"U+202E right-to-left override", "invoice\xE2\x80\xAE" "fdp.exe",
         QStringLiteral(u"invoice\u27E8RLO\u27E9fdp.exe")},
        {"embeddings, isolates and marks",
         "\xE2\x80\xAA" "a\xE2\x80\xAB" "b\xE2\x80\xAC" "c\xE2\x80\xAD" "d\xE2\x81\xA6" "e\xE2\x81\xA7" "f"
         "\xE2\x81\xA8" "g\xE2\x81\xA9" "h\xE2\x80\x8E" "i\xE2\x80\x8F" "j\xD8\x9C" "k",
         QStringLiteral(u"\u27E8LRE\u27E9a\u27E8RLE\u27E9b\u27E8PDF\u27E9c\u27E8LRO\u27E9d\u27E8LRI\u27E9e"
                        u"\u27E8RLI\u27E9f\u27E8FSI\u27E9g\u27E8PDI\u27E9h\u27E8LRM\u27E9i\u27E8RLM\u27E9j"
                        u"\u27E8ALM\u27E9k")},
        {"spaces", "quarterly report.txt", QStringLiteral("quarterly report.txt")},
        {"a name that takes two lines", "the quarterly report of the north western region, final.txt",
         QStringLiteral("the quarterly report of the north western region, final.txt")},
        // Right-to-left letters themselves are text, not controls.
        {"Hebrew letters", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt", QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD.txt")},
    };
    return list;
}

// The path text the store keeps for a name in the folder.
QString stored(const QByteArray& name) { return FileUtils::pathFromNative(folder + '/' + name); }

FileRecord shownFile(const QString& path, qint64 seconds = 0) {
    return FileRecord(QUuid::createUuid(), path, 12, QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC), false);
}

ClipRecord filesClip(ClipRecordType type, QList<FileRecord> files) {
    ClipRecord record;
    record.id = QUuid::createUuid();
    record.type = type;
    record.createdAt = QDateTime::currentDateTimeUtc();
    record.files = std::move(files);
    return record;
}

ClipCardSnapshot card(const ClipRecord& record) {
    ClipCardSnapshotFingerprint fingerprint(record, ColorScheme::light, true, std::nullopt, std::nullopt);
    return ClipCardSnapshot(record, ColorScheme::light, true, std::nullopt, std::nullopt, fingerprint);
}

}  // namespace

TEST(ShownFileNames, CardsShowTheNameAndPathAsTheirBytesReadAsUtf8) {
    pelutest::EnglishTexts english;
    for (const Name& name : names()) {
        const FileRecord one = shownFile(stored(name.bytes));
        // The single file card: the path line and the name.
        const ClipCardSnapshot single = card(filesClip(ClipRecordType::files, {one}));
        const auto* singleFile = std::get_if<CardContentSnapshot::SingleFile>(&single.content.value);
        ASSERT_TRUE(singleFile) << name.what;
        EXPECT_EQ(singleFile->pathPrefix, shownFolder + u'/') << name.what;
        EXPECT_EQ(singleFile->filename, name.shown) << name.what;

        // A video card shows them the same way.
        const ClipCardSnapshot video = card(filesClip(ClipRecordType::video, {one}));
        const auto* videoFile = std::get_if<CardContentSnapshot::Video>(&video.content.value);
        ASSERT_TRUE(videoFile) << name.what;
        EXPECT_EQ(videoFile->pathPrefix, shownFolder + u'/') << name.what;
        EXPECT_EQ(videoFile->filename, name.shown) << name.what;

        // The rows of the "2 Files" card, the name beside an ASCII one.
        const ClipCardSnapshot two =
            card(filesClip(ClipRecordType::files, {one, shownFile(stored("other.txt"), 1)}));
        const auto* rows = std::get_if<CardContentSnapshot::MultipleFiles>(&two.content.value);
        ASSERT_TRUE(rows) << name.what;
        ASSERT_EQ(rows->files.size(), 2) << name.what;
        EXPECT_EQ(rows->files[0].filename, name.shown) << name.what;
        EXPECT_EQ(rows->files[1].filename, QStringLiteral("other.txt")) << name.what;
    }
}

TEST(ShownFileNames, TheDetailShowsTheNameAndPathAsTheirBytesReadAsUtf8) {
    pelutest::EnglishTexts english;
    for (const Name& name : names()) {
        const QString path = stored(name.bytes);
        const QString shownPath = shownFolder + u'/' + name.shown;
        const FileRecord one = shownFile(path);

        // Footer rows: one file's path line, a video's path line, the path of
        // an image kept where it lies.
        EXPECT_EQ(Footer::filesInfo({one}).value(0), shownPath) << name.what;
        const ClipRecord video = filesClip(ClipRecordType::video, {one});
        EXPECT_EQ(Footer::videoInfo(video, std::nullopt).value(1), QStringList{shownPath}) << name.what;
        ClipRecord image = filesClip(ClipRecordType::image, {});
        image.imageFilePath = path;
        EXPECT_EQ(Footer::imageInfo(image).value(1), QStringList{shownPath}) << name.what;

        // The file view's name and path line.
        const ClipRecordDetailFileInfo info(one);
        EXPECT_EQ(info.filename, name.shown) << name.what;
        EXPECT_EQ(info.path, shownPath) << name.what;

        // The file view shows that name whole: its label is as tall as the
        // lines its text takes at the label's width.
        ClipRecordDetailSingleFileContent content(one);
        content.resize(720, 460);
        content.show();
        auto* label = content.findChild<QLabel*>(QStringLiteral("ClipRecordDetailFileName"));
        ASSERT_TRUE(label) << name.what;
        EXPECT_EQ(label->text(), name.shown) << name.what;
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name.what;

        // The tooltip of a row of the file list.
        ClipRecordDetailMultipleFilesContent list({one, shownFile(stored("other.txt"), 1)});
        auto* view = list.findChild<QListView*>(QStringLiteral("ClipRecordDetailFileList"));
        ASSERT_TRUE(view) << name.what;
        EXPECT_EQ(view->model()->data(view->model()->index(0, 0), Qt::ToolTipRole).toString(), shownPath)
            << name.what;
    }
}

TEST(ShownFileNames, AnExtensionThatIsNotUtf8ShowsTheSameInCardAndDetailTitles) {
    pelutest::EnglishTexts english;
    const ClipRecord latin1 = filesClip(ClipRecordType::files, {shownFile(stored("report.t\xE9"))});
    EXPECT_EQ(card(latin1).bottom->title, QStringLiteral(u"T\uFFFD File"));
    EXPECT_EQ(ClipRecordDetailPresentation::title(latin1), QStringLiteral(u"T\uFFFD File"));
    const ClipRecord pua = filesClip(ClipRecordType::video, {shownFile(stored("clip.m\xEE\xBF\xA9"))});
    EXPECT_EQ(ClipRecordDetailPresentation::title(pua), QStringLiteral(u"M\uEFE9 Video"));
    EXPECT_EQ(card(pua).bottom->title, QStringLiteral(u"M\uEFE9 Video"));
    // An override in the extension would show "photo.\u202Egpj" as a JPG.
    const ClipRecord reversed = filesClip(ClipRecordType::files, {shownFile(stored("photo.\xE2\x80\xAEgpj"))});
    EXPECT_EQ(card(reversed).bottom->title, QStringLiteral(u"\u27E8RLO\u27E9GPJ File"));
    EXPECT_EQ(ClipRecordDetailPresentation::title(reversed), QStringLiteral(u"\u27E8RLO\u27E9GPJ File"));
}
