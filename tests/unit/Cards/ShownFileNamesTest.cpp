// What the cards and the detail show of a stored file name: the name's own
// bytes read as UTF-8, never the characters that carry a byte in the store.
#include "Models/ClipRecord.h"
#include "Utils/FileUtils.h"
#include "Views/Cards/ClipCardSnapshot.h"
#include "Views/Detail/ClipRecordDetailFileInfo.h"
#include "Views/Detail/ClipRecordDetailFooterFormatter.h"
#include "Views/Detail/ClipRecordDetailMultipleFilesContent.h"
#include "Views/Detail/ClipRecordDetailPresentation.h"
#include "support/EnglishTexts.h"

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
    };
    return list;
}

// The path text the store keeps for a name in the folder.
QString stored(const QByteArray& name) { return FileUtils::pathFromNative(folder + '/' + name); }

FileRecord file(const QString& path, qint64 seconds = 0) {
    return FileRecord(QUuid::createUuid(), path, 12, QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC), false);
}

ClipRecord clip(ClipRecordType type, QList<FileRecord> files) {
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
        const FileRecord one = file(stored(name.bytes));
        // The single file card: the path line and the name.
        const ClipCardSnapshot single = card(clip(ClipRecordType::files, {one}));
        const auto* singleFile = std::get_if<CardContentSnapshot::SingleFile>(&single.content.value);
        ASSERT_TRUE(singleFile) << name.what;
        EXPECT_EQ(singleFile->pathPrefix, shownFolder + u'/') << name.what;
        EXPECT_EQ(singleFile->filename, name.shown) << name.what;

        // A video card shows them the same way.
        const ClipCardSnapshot video = card(clip(ClipRecordType::video, {one}));
        const auto* videoFile = std::get_if<CardContentSnapshot::Video>(&video.content.value);
        ASSERT_TRUE(videoFile) << name.what;
        EXPECT_EQ(videoFile->pathPrefix, shownFolder + u'/') << name.what;
        EXPECT_EQ(videoFile->filename, name.shown) << name.what;

        // The rows of the "2 Files" card, the name beside an ASCII one.
        const ClipCardSnapshot two =
            card(clip(ClipRecordType::files, {one, file(stored("other.txt"), 1)}));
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
        const FileRecord one = file(path);

        // Footer rows: one file's path line, a video's path line, the path of
        // an image kept where it lies.
        EXPECT_EQ(Footer::filesInfo({one}).value(0), shownPath) << name.what;
        const ClipRecord video = clip(ClipRecordType::video, {one});
        EXPECT_EQ(Footer::videoInfo(video, std::nullopt).value(1), QStringList{shownPath}) << name.what;
        ClipRecord image = clip(ClipRecordType::image, {});
        image.imageFilePath = path;
        EXPECT_EQ(Footer::imageInfo(image).value(1), QStringList{shownPath}) << name.what;

        // The file view's name and path line.
        const ClipRecordDetailFileInfo info(one);
        EXPECT_EQ(info.filename, name.shown) << name.what;
        EXPECT_EQ(info.path, shownPath) << name.what;

        // The tooltip of a row of the file list.
        ClipRecordDetailMultipleFilesContent list({one, file(stored("other.txt"), 1)});
        auto* view = list.findChild<QListView*>(QStringLiteral("ClipRecordDetailFileList"));
        ASSERT_TRUE(view) << name.what;
        EXPECT_EQ(view->model()->data(view->model()->index(0, 0), Qt::ToolTipRole).toString(), shownPath)
            << name.what;
    }
}

TEST(ShownFileNames, AnExtensionThatIsNotUtf8ShowsTheSameInCardAndDetailTitles) {
    pelutest::EnglishTexts english;
    const ClipRecord latin1 = clip(ClipRecordType::files, {file(stored("report.t\xE9"))});
    EXPECT_EQ(card(latin1).bottom->title, QStringLiteral(u"T\uFFFD File"));
    EXPECT_EQ(ClipRecordDetailPresentation::title(latin1), QStringLiteral(u"T\uFFFD File"));
    const ClipRecord pua = clip(ClipRecordType::video, {file(stored("clip.m\xEE\xBF\xA9"))});
    EXPECT_EQ(ClipRecordDetailPresentation::title(pua), QStringLiteral(u"M\uEFE9 Video"));
    EXPECT_EQ(card(pua).bottom->title, QStringLiteral(u"M\uEFE9 Video"));
}
