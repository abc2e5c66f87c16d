/*
 * Checks how a clip record becomes the snapshot a card draws: its content, the title and detail at
 * the bottom, its images and its cost. A fingerprint is made from the record, colour scheme, text
 * mode, cover and video metadata, and the snapshot is built from those same values together with
 * it. Snapshots and decoded images are kept in shared caches under keys that carry the clip's id
 * and revision. Language and caches last for the whole process, so the tests use fresh ids,
 * compare counts with an earlier reading and put the language back.
 */
#include "Utils/Images/ImageRenderCache.h"
#include "Utils/Localization/L10n.h"
#include "support/TestFiles.h"
#include "Views/Cards/CardImageCacheKey.h"
#include "Views/Cards/ClipCardSnapshot.h"
#include "Views/Cards/ClipCardSnapshotCache.h"
#include "Views/Cards/RichTextCardPayloadResolver.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The ASCII unit separator, which stands between the fields of a fingerprint key. It is a control
// character, so it does not turn up in an id, a number or a language code.
const QChar US(0x1F);

// The fresh id keeps a clip's keys apart from those of other tests in the shared caches. The
// render revision stays at its default, which the keys below show as 0.
ClipRecord clip(ClipRecordType type) {
    ClipRecord record;
    record.id = QUuid::createUuid();
    record.type = type;
    record.createdAt = QDateTime::currentDateTimeUtc();
    return record;
}

// Gives encoded bytes rather than an image, since that is how records hold thumbnails, covers and
// favicons.
QByteArray png(int width, int height, QColor color = Qt::green) {
    return pelutest::encodedImage({width, height}, color);
}

// Builds directly, past ClipCardSnapshotCache, so each call makes a new snapshot. Decoded images
// still go into the shared image cache. The fingerprint has to be made from the same arguments as
// the snapshot it is given to.
ClipCardSnapshot build(const ClipRecord& record, bool plain = true,
                                   std::optional<QByteArray> cover = std::nullopt) {
    ClipCardSnapshotFingerprint fingerprint(record, ColorScheme::light, plain, cover, std::nullopt);
    return ClipCardSnapshot(record, ColorScheme::light, plain, cover, std::nullopt, fingerprint);
}

// The reference points into the snapshot and is good only until that snapshot is assigned or
// destroyed; with a temporary, that is the end of the expression. When another kind of content is
// held, the test is marked as failed and gets an empty value, so it can go on without a null
// pointer.
template <typename T>
const T& contentOf(const ClipCardSnapshot& snapshot) {
    // Static, so that a reference to it stays valid after the function returns.
    static const T empty{};
    const T* value = std::get_if<T>(&snapshot.content.value);
    EXPECT_TRUE(value) << "unexpected content case " << snapshot.content.value.index();
    return value ? *value : empty;
}

// The size is handed in rather than read from the disk, so the paths in these tests need not
// exist.
FileRecord file(const QString& path, qint64 size, QDateTime createdAt, bool directory = false) {
    return FileRecord(QUuid::createUuid(), path, size, std::move(createdAt), directory);
}

// Runs a block with the interface language set, then restores English.
struct Language {
    explicit Language(const char* code) { L10n::shared().setLanguage(QString::fromLatin1(code)); }
    // Goes back to English, not to the language that was set before. Nested blocks work here
    // because the outer language is English.
    ~Language() { L10n::shared().setLanguage(QStringLiteral("en")); }
};

}  // namespace

TEST(CardFingerprint, KeyPartsAndSeparators) {
    Language english("en");
    ClipRecord record = clip(ClipRecordType::text);
    const QString id = record.id.toString(QUuid::WithoutBraces).toUpper();
    ClipCardSnapshotFingerprint light(record, ColorScheme::light, true, std::nullopt, std::nullopt);
    EXPECT_EQ(light.cacheKey, QStringList({id, "text", "0", "light", "plain-rich-text", "en", ""}).join(US));
    // The seventh field is empty for a text clip, but its separator stays, so the number of fields
    // is the same for every kind in this test.
    EXPECT_TRUE(light.cacheKey.endsWith(US));
    // 32 hexadecimal digits and four hyphens, without braces.
    EXPECT_EQ(id.size(), 36);

    record.renderRevision = 3;
    ClipCardSnapshotFingerprint dark(record, ColorScheme::dark, false, std::nullopt, std::nullopt);
    EXPECT_EQ(dark.cacheKey, QStringList({id, "text", "3", "dark", "rich-text", "en", ""}).join(US));

    ClipRecord video = clip(ClipRecordType::video);
    // section() counts from zero, so 6 picks the seventh field, which describes the cover and the
    // metadata of a video.
    auto seventh = [&](std::optional<QByteArray> cover, std::optional<VideoFileMetadata> metadata) {
        return ClipCardSnapshotFingerprint(video, ColorScheme::light, true, cover, metadata)
            .cacheKey.section(US, 6, 6);
    };
    // No cover is written "nil", and an empty cover "0" with two empty samples, so the two give
    // different keys. With "abc" the field is the size, 3, then the first and last bytes in
    // Base64, then the metadata, which is empty here.
    EXPECT_EQ(seventh(std::nullopt, std::nullopt), QStringLiteral("nil:"));
    EXPECT_EQ(seventh(QByteArray("abc"), std::nullopt), QStringLiteral("3:YWJj:YWJj:"));
    EXPECT_EQ(seventh(QByteArray(""), std::nullopt), QStringLiteral("0:::"));
    VideoFileMetadata metadata;
    metadata.duration = 12.5;
    metadata.format = QStringLiteral("MP4");
    metadata.isPlayable = true;
    // The metadata is six fields split by tabs: the duration, the format, three that are unset and
    // so empty, and 1 for playable.
    EXPECT_EQ(seventh(std::nullopt, metadata), QStringLiteral("nil:12.5\tMP4\t\t\t\t1"));
    // The samples are the first and last eight bytes and may overlap: ten bytes give "abcdefgh"
    // and "cdefghij". Data shorter than eight bytes, like "abc" above, appears whole in both.
    EXPECT_EQ(ClipCardSnapshotFingerprint::smallDataSignature(QByteArray("abcdefghij")),
              QStringLiteral("10:YWJjZGVmZ2g=:Y2RlZmdoaWo="));

    // Another language gives another key.
    Language german("de");
    // The record, revision, scheme and mode are those of the dark fingerprint, so the language
    // field alone makes the difference.
    EXPECT_NE(ClipCardSnapshotFingerprint(record, ColorScheme::dark, false, std::nullopt, std::nullopt)
                  .cacheKey,
              dark.cacheKey);
}

TEST(CardImageKeys, FormatsAndDataRevisions) {
    ClipRecord record = clip(ClipRecordType::image);
    const QString id = record.id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(CardImageCacheKey::imageThumbnail(record), "image-card-thumbnail:" + id + ":0");
    // A raised revision moves all three images of a clip to new keys, so a changed picture is not
    // answered with the old one.
    record.renderRevision = 3;
    EXPECT_EQ(CardImageCacheKey::imageThumbnail(record), "image-card-thumbnail:" + id + ":3");
    EXPECT_EQ(CardImageCacheKey::linkPreview(record), "link-preview:" + id + ":3");
    EXPECT_EQ(CardImageCacheKey::linkFavicon(record), "link-favicon-data:" + id + ":3");
    // A favicon file is keyed by its path alone, with the space left as it is; neither the clip's
    // id nor its revision takes part.
    EXPECT_EQ(CardImageCacheKey::linkFaviconFile(QStringLiteral("/a b/f.png")),
              QStringLiteral("link-favicon-file:/a b/f.png"));
    // The samples are the same as in the fingerprint but joined with hyphens, while colons
    // separate the fields of the whole key.
    EXPECT_EQ(CardImageCacheKey::smallDataRevision(QByteArray("abcdefghij")),
              QStringLiteral("10-YWJjZGVmZ2g=-Y2RlZmdoaWo="));
    EXPECT_EQ(CardImageCacheKey::smallDataRevision(QByteArray("abc")), QStringLiteral("3-YWJj-YWJj"));
    EXPECT_EQ(CardImageCacheKey::smallDataRevision(QByteArray()), QStringLiteral("0--"));
    const QUuid fileId = QUuid::createUuid();
    // Both covers are nine bytes long and share file and revision, so only the sampled bytes can
    // tell them apart.
    EXPECT_NE(CardImageCacheKey::videoThumbnail(fileId, 2, "cover-one"),
              CardImageCacheKey::videoThumbnail(fileId, 2, "cover-two"));
    EXPECT_EQ(CardImageCacheKey::videoThumbnail(fileId, 2, "abc"),
              "video-thumbnail:" + fileId.toString(QUuid::WithoutBraces).toUpper() + ":2:3-YWJj-YWJj");
}

TEST(CardSnapshot, ColourFingerprintBits) {
    EXPECT_EQ(ClipCardSnapshot::bitFingerprint8FNV1a(QString()), (QList<int>{0, 0, 1, 0, 0, 1, 0, 1}));
    // The eight values are the lowest byte of the 64-bit FNV-1a hash, highest bit first. The hash
    // of "abc" ends in the byte 0x4B, which is 01001011.
    EXPECT_EQ(ClipCardSnapshot::bitFingerprint8FNV1a(QStringLiteral("abc")),
              (QList<int>{0, 1, 0, 0, 1, 0, 1, 1}));
    EXPECT_EQ(ClipCardSnapshot::bitFingerprint8FNV1a(QStringLiteral("rgba(255, 0, 0, 1)")),
              (QList<int>{1, 0, 0, 1, 1, 1, 0, 1}));
}

TEST(CardSnapshot, DisplayTextLimits) {
    ClipRecord record = clip(ClipRecordType::text);
    QStringList twenty;
    for (int i = 1; i <= 20; ++i) twenty << QStringLiteral("line %1").arg(i);
    record.text = twenty.join(u'\n');
    const QString fifteen = twenty.mid(0, 15).join(u'\n');
    EXPECT_EQ(ClipCardSnapshot::displayText(record, 15), fifteen);
    // Line breaks of all kinds come out as "\n", so the same lines with "\r\n" between them give
    // an equal result.
    record.text = twenty.join(QStringLiteral("\r\n"));
    EXPECT_EQ(ClipCardSnapshot::displayText(record, 15), fifteen);
    // Below the limit nothing is dropped: the blank line and the break at the end both stay, and
    // only the lone "\r" is rewritten.
    record.text = QStringLiteral("a\rb\n\nc\n");
    EXPECT_EQ(ClipCardSnapshot::displayText(record, 15), QStringLiteral("a\nb\n\nc\n"));
    EXPECT_EQ(ClipCardSnapshot::displayText(record, 0), QString());

    // 4,096 user-perceived characters, line feeds not counted.
    record.text = QString(5000, u'x');
    EXPECT_EQ(ClipCardSnapshot::displayText(record, 15).size(), 4096);
    QString flags;
    // One flag is a single character to the reader but four UTF-16 units, two surrogate pairs. The
    // limit of 4,096 thus keeps 4096 * 4 = 16,384 units, and no flag is cut in half.
    for (int i = 0; i < 5000; ++i) flags += QStringLiteral("🇩🇪");
    record.text = flags;
    EXPECT_EQ(ClipCardSnapshot::displayText(record, 15), flags.left(4096 * 4));
    // The first line uses up the whole allowance, so "z" no longer fits, and the break before it
    // is not left hanging at the end.
    record.text = QString(4096, u'y') + QStringLiteral("\nz");
    EXPECT_EQ(ClipCardSnapshot::displayText(record, 15), QString(4096, u'y'));

    // With no plain text the stored rich text is shown as it stands, markup included; displayText
    // does not parse it.
    record.text.reset();
    record.richText = QStringLiteral("{\\rtf1 raw}");
    EXPECT_EQ(ClipCardSnapshot::displayText(record, 15), QStringLiteral("{\\rtf1 raw}"));
}

TEST(CardSnapshot, TextAndEmptyFilesCosts) {
    Language english("en");
    ClipRecord record = clip(ClipRecordType::text);
    record.text = QStringLiteral("hello");
    record.textCount = 5;
    // The source is a terminal known for monospaced text, which is what sets isMonospaced below.
    record.sourceAppId = QStringLiteral("org.gnome.Terminal");
    const auto snapshot = build(record);
    const auto& text = contentOf<CardContentSnapshot::Text>(snapshot);
    EXPECT_EQ(text.text, QStringLiteral("hello"));
    EXPECT_TRUE(text.isMonospaced);
    ASSERT_TRUE(snapshot.bottom);
    EXPECT_EQ(snapshot.bottom->title, QStringLiteral("Text"));
    EXPECT_EQ(snapshot.bottom->extraInfo, QStringLiteral("5 characters"));
    // Two bytes a character: "hello" makes 10, and the footer's "Text" and "5 characters" make 2 *
    // (4 + 12) = 32.
    EXPECT_EQ(snapshot.estimatedCacheCost(), 10 + 32);

    ClipRecord empty = clip(ClipRecordType::files);
    const auto files = build(empty);
    EXPECT_FALSE(files.bottom);
    EXPECT_EQ(contentOf<CardContentSnapshot::EmptyFiles>(files).text, QStringLiteral("No files"));
    // There is no footer to add, so this is just the eight characters of "No files" at two bytes
    // each.
    EXPECT_EQ(files.estimatedCacheCost(), 16);
    ClipCardSnapshot blank = files;
    blank.content.value = CardContentSnapshot::EmptyFiles{QString()};
    // The cost has a floor of 1, so a card without any text still weighs something.
    EXPECT_EQ(blank.estimatedCacheCost(), 1);

    // A video clip with no file falls back to the same content as an empty files clip.
    EXPECT_EQ(build(clip(ClipRecordType::video)).content.reuseKind(), CardContentSnapshot::ReuseKind::emptyFiles);
}

TEST(CardSnapshot, ImageFootersAndThumbnail) {
    Language english("en");
    ClipRecord record = clip(ClipRecordType::image);
    record.imageFormat = ImageFormat::png;
    record.imageWidth = 640;
    record.imageHeight = 480;
    record.imageThumbnail = png(40, 30);
    const auto snapshot = build(record);
    EXPECT_EQ(snapshot.bottom->title, QStringLiteral("PNG Image"));
    EXPECT_EQ(snapshot.bottom->extraInfo, QStringLiteral("640x480"));
    const auto& image = contentOf<CardContentSnapshot::Image>(snapshot);
    // The content carries the size of the decoded thumbnail, while the footer above reports the
    // size stored for the original picture.
    EXPECT_EQ(image.image.size(), QSize(40, 30));
    EXPECT_EQ(image.imageSize, QSizeF(40, 30));
    // Building the snapshot has the side effect of leaving the decoded thumbnail in the shared
    // cache, where a later build can find it.
    EXPECT_TRUE(ImageRenderCache::shared().cache().contains(CardImageCacheKey::imageThumbnail(record)));
    // 4,800 bytes of pixels, 40 for the 20 characters of "Image failed to load", which is counted
    // even though the image did load, and 32 for the footer's "PNG Image" and "640x480".
    EXPECT_EQ(snapshot.estimatedCacheCost(), 40 * 30 * 4 + 2 * 20 + 2 * (9 + 7));

    // With no format, size or thumbnail the card is still built, with a general title, zeros for
    // the size and a text in place of the picture.
    ClipRecord bare = clip(ClipRecordType::image);
    const auto failed = build(bare);
    EXPECT_EQ(failed.bottom->title, QStringLiteral("Image"));
    EXPECT_EQ(failed.bottom->extraInfo, QStringLiteral("0x0"));
    EXPECT_TRUE(contentOf<CardContentSnapshot::Image>(failed).image.isNull());
    EXPECT_EQ(contentOf<CardContentSnapshot::Image>(failed).failedText, QStringLiteral("Image failed to load"));

    // Words are chosen while a snapshot is built, so the same record built again now speaks
    // German. A snapshot made earlier keeps its English.
    Language german("de");
    EXPECT_EQ(build(bare).bottom->title, QStringLiteral("Bild"));
    ClipRecord text = clip(ClipRecordType::text);
    text.textCount = 12;
    EXPECT_EQ(build(text).bottom->extraInfo, QStringLiteral("12 Zeichen"));
}

TEST(CardSnapshot, FileCards) {
    Language english("en");
    const QDateTime t0 = QDateTime::currentDateTimeUtc();
    ClipRecord single = clip(ClipRecordType::files);
    // The unit is decimal: 1,200,000 bytes read as 1.2 MB below, and 1,000 bytes as 1 KB further
    // down.
    single.files = QList<FileRecord>{file(QStringLiteral("/tmp/docs/report.pdf"), 1200000, t0)};
    auto snapshot = build(single);
    const auto& one = contentOf<CardContentSnapshot::SingleFile>(snapshot);
    // The prefix keeps its final slash, so prefix and filename put together give the path again.
    EXPECT_EQ(one.pathPrefix, QStringLiteral("/tmp/docs/"));
    EXPECT_EQ(one.filename, QStringLiteral("report.pdf"));
    EXPECT_FALSE(one.icon.isNull());
    EXPECT_EQ(snapshot.bottom->title, QStringLiteral("PDF File"));
    // Sizes are written in the region's number format (1,2 MB under German).
    EXPECT_EQ(snapshot.bottom->extraInfo, QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("2 MB"));

    // A folder is named as such from the record's flag, and a file whose name has no extension is
    // simply a "File".
    single.files = QList<FileRecord>{file(QStringLiteral("/tmp/docs"), 10, t0, true)};
    EXPECT_EQ(build(single).bottom->title, QStringLiteral("Folder"));
    single.files = QList<FileRecord>{file(QStringLiteral("/tmp/Makefile"), 10, t0)};
    EXPECT_EQ(build(single).bottom->title, QStringLiteral("File"));
    EXPECT_EQ(contentOf<CardContentSnapshot::SingleFile>(build(single)).pathPrefix, QStringLiteral("/tmp/"));

    ClipRecord many = clip(ClipRecordType::files);
    QList<FileRecord> files;
    for (int i = 0; i < 8; ++i) {
        // Newest first in stored order; 2 and 3 share a time.
        const int age = (i == 3) ? 2 : i;
        // f0 is the newest and f7 the oldest, seven seconds earlier. The size is the same
        // throughout, so order depends on time alone.
        files.append(file(QStringLiteral("/tmp/f%1.txt").arg(i), 1000, t0.addSecs(-age)));
    }
    many.files = files;
    snapshot = build(many);
    const auto& rows = contentOf<CardContentSnapshot::MultipleFiles>(snapshot).files;
    // Rows run from the oldest file to the newest and stop at six: f7, f6, f5, f4, f2, f3. The two
    // newest, f1 and f0, are left out.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].filename, QStringLiteral("f7.txt"));
    EXPECT_EQ(rows[4].filename, QStringLiteral("f2.txt"));  // equal times keep the stored order
    EXPECT_EQ(rows[5].filename, QStringLiteral("f3.txt"));
    EXPECT_EQ(rows[0].detail, QStringLiteral("TXT · 1 KB"));
    // The footer speaks for the whole clip, not for the rows shown: eight files of 1,000 bytes
    // make 8 KB.
    EXPECT_EQ(snapshot.bottom->title, QStringLiteral("8 Files"));
    EXPECT_EQ(snapshot.bottom->extraInfo, QStringLiteral("8 KB"));
}

TEST(CardSnapshot, VideoCards) {
    Language english("en");
    ClipRecord record = clip(ClipRecordType::video);
    record.renderRevision = 1;
    FileRecord movie = file(QStringLiteral("/Movies/clip.mp4"), 5000, QDateTime::currentDateTimeUtc());
    movie.videoThumbnail = png(64, 36, Qt::red);
    // The same six tab-separated fields that the fingerprint writes. The duration is in seconds,
    // so 75 appears on the card as 1:15.
    movie.videoMetadata = QStringLiteral("75\tMP4\t1920x1080\t30 fps\tH.264\t1");
    record.files = QList<FileRecord>{movie};
    auto snapshot = build(record);
    const auto& video = contentOf<CardContentSnapshot::Video>(snapshot);
    EXPECT_EQ(snapshot.bottom->title, QStringLiteral("MP4 Video"));
    EXPECT_EQ(video.thumbnail.size(), QSize(64, 36));
    EXPECT_EQ(video.duration, QStringLiteral("1:15"));
    EXPECT_EQ(video.pathPrefix, QStringLiteral("/Movies/"));

    // Without the cover in the record, the video caches still know it.
    record.files->first().videoThumbnail.reset();
    // This relies on the build above, which saw the cover while it was still there. The file's id
    // and the record's revision have not changed since.
    EXPECT_FALSE(contentOf<CardContentSnapshot::Video>(build(record)).thumbnail.isNull());

    ClipRecord bare = clip(ClipRecordType::video);
    // The name has no extension and there is no metadata, so the title names no format and the
    // duration is a placeholder.
    bare.files = QList<FileRecord>{file(QStringLiteral("/Movies/clip"), 1, QDateTime::currentDateTimeUtc())};
    snapshot = build(bare);
    EXPECT_EQ(snapshot.bottom->title, QStringLiteral("Video"));
    EXPECT_EQ(contentOf<CardContentSnapshot::Video>(snapshot).duration, QStringLiteral("--:--"));
    {
        // The inner block ends the Chinese setting at its brace. Only the word for the kind is
        // translated; the format name stays.
        Language chinese("zh");
        EXPECT_EQ(build(record).bottom->title, QStringLiteral("MP4 视频"));
    }
}

TEST(CardSnapshot, ColourAndLinkCards) {
    Language english("en");
    ClipRecord color = clip(ClipRecordType::color);
    color.text = QStringLiteral("#FF0000");
    color.color = QStringLiteral("rgba(255, 0, 0, 1)");
    auto snapshot = build(color);
    const auto& swatch = contentOf<CardContentSnapshot::Color>(snapshot);
    EXPECT_EQ(swatch.displayText, QStringLiteral("#FF0000"));
    EXPECT_EQ(swatch.color, QColor(255, 0, 0));
    // The same bits as for "rgba(255, 0, 0, 1)" in the test of the hash, so the pattern comes from
    // the stored colour and not from the text shown.
    EXPECT_EQ(swatch.fingerprint, (QList<int>{1, 0, 0, 1, 1, 1, 0, 1}));
    EXPECT_EQ(snapshot.bottom->title, QStringLiteral("Color"));
    EXPECT_EQ(snapshot.bottom->extraInfo, QStringLiteral("HEX"));
    // A colour that cannot be read becomes fully transparent. The text still says #FF0000, but it
    // is not used as a substitute.
    color.color = QStringLiteral("garbage");
    EXPECT_EQ(contentOf<CardContentSnapshot::Color>(build(color)).color.alpha(), 0);
    {
        Language german("de");
        // Unlike "Image", which turns into "Bild", this title is the same in German.
        EXPECT_EQ(build(color).bottom->title, QStringLiteral("Color"));
    }

    ClipRecord link = clip(ClipRecordType::link);
    link.text = QStringLiteral("https://www.example.com:8080/docs");
    snapshot = build(link);
    const auto& card = contentOf<CardContentSnapshot::Link>(snapshot);
    EXPECT_EQ(card.title, QStringLiteral("example.com:8080"));
    EXPECT_EQ(card.subtitle, QStringLiteral("example.com:8080/docs"));
    EXPECT_EQ(snapshot.bottom->title, QStringLiteral("Link"));
    EXPECT_FALSE(snapshot.bottom->extraInfo);
    link.text = QStringLiteral("not a url at all");
    EXPECT_EQ(contentOf<CardContentSnapshot::Link>(build(link)).subtitle, QString());

    // Favicon: the file when it decodes, else the stored bytes.
    QTemporaryDir dir;
    const QString faviconPath = dir.filePath(QStringLiteral("favicon.png"));
    QFile favicon(faviconPath);
    ASSERT_TRUE(favicon.open(QIODevice::WriteOnly));
    favicon.write(png(16, 16));
    // Closing writes out what is still buffered, so the whole picture is on disk before it is read
    // back.
    favicon.close();
    link.linkFaviconFilePath = faviconPath;
    // The two pictures differ in size, so the size of the result tells which source was used: 16
    // for the file, 8 for the stored bytes.
    link.linkFavicon = png(8, 8);
    EXPECT_EQ(ClipCardSnapshot::linkFaviconImage(link).size(), QSize(16, 16));
    link.linkFaviconFilePath = dir.filePath(QStringLiteral("missing.png"));
    EXPECT_EQ(ClipCardSnapshot::linkFaviconImage(link).size(), QSize(8, 8));
}

TEST(CardSnapshot, RichTextCardsAndReuseKinds) {
    ClipRecord record = clip(ClipRecordType::richText);
    record.text = QStringLiteral("plain");
    record.richText = QStringLiteral("{\\rtf1\\ansi {\\colortbl;\\red255\\green0\\blue0;}\\cf1 red}");
    record.richTextFormat = RichTextFormat::rtf;
    // In plain mode the content is still of the rich text case but has no payload, and its reuse
    // kind is that of a text card. The reuse kind thus follows what is drawn, not the type of the
    // clip.
    const auto plain = build(record, true);
    EXPECT_FALSE(contentOf<CardContentSnapshot::RichText>(plain).payload);
    EXPECT_EQ(plain.content.reuseKind(), CardContentSnapshot::ReuseKind::text);
    const auto formatted = build(record, false);
    const auto& rich = contentOf<CardContentSnapshot::RichText>(formatted);
    ASSERT_TRUE(rich.payload);
    EXPECT_EQ(rich.payload->attributedString.text(), QStringLiteral("red"));
    EXPECT_EQ(formatted.content.reuseKind(), CardContentSnapshot::ReuseKind::richText);
    // Eight for each of the three characters in the payload, two for each of the five in the plain
    // text, and two for each of the 21 in the footer: 24 + 10 + 42 = 76.
    EXPECT_EQ(formatted.estimatedCacheCost(), 8 * 3 + 2 * 5 + 2 * (9 + 12));
}

TEST(CardSnapshotCache, SecondRenderHitsAndChangesMiss) {
    auto& cache = ClipCardSnapshotCache::shared();
    ClipRecord record = clip(ClipRecordType::text);
    record.text = QStringLiteral("cache me");
    // The counter runs for the whole process, so only the difference from this reading means
    // anything.
    const qint64 before = cache.buildCount();
    auto first = cache.snapshot(record, ColorScheme::light, true, std::nullopt, std::nullopt);
    auto second = cache.snapshot(record, ColorScheme::light, true, std::nullopt, std::nullopt);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(cache.buildCount(), before + 1);
    // The key of a text clip contains none of its text, so new content gets a new key only when
    // the revision is raised. This call and the dark one each build once more, which makes three.
    record.renderRevision = 1;
    cache.snapshot(record, ColorScheme::light, true, std::nullopt, std::nullopt);
    cache.snapshot(record, ColorScheme::dark, true, std::nullopt, std::nullopt);
    EXPECT_EQ(cache.buildCount(), before + 3);
}

TEST(CardImagePrefetch, QueuesWhatEachKindShows) {
    ImageRenderCache& images = ImageRenderCache::shared();
    // Work queued by earlier tests could still add entries, so it has to finish before the cache
    // is looked at.
    images.waitForPrefetches();
    auto& cache = ClipCardSnapshotCache::shared();

    ClipRecord link = clip(ClipRecordType::link);
    link.linkImage = png(10, 10);
    link.linkFavicon = png(4, 4);
    link.linkFaviconFilePath = QStringLiteral("/no/such/favicon.png");
    // Prefetching only queues the decoding, so the test waits before it asks the cache. The
    // favicon path leads nowhere, yet having one is enough to keep the stored bytes from being
    // queued.
    cache.prefetchImages(link);
    images.waitForPrefetches();
    EXPECT_TRUE(images.cache().contains(CardImageCacheKey::linkPreview(link)));
    EXPECT_FALSE(images.cache().contains(CardImageCacheKey::linkFavicon(link)));  // the file wins

    link.linkFaviconFilePath = QString();
    link.linkImage.reset();
    cache.prefetchImages(link);  // an empty path queues nothing for the favicon
    images.waitForPrefetches();
    EXPECT_FALSE(images.cache().contains(CardImageCacheKey::linkFavicon(link)));

    ClipRecord image = clip(ClipRecordType::image);
    image.imageThumbnail = png(12, 12);
    cache.prefetchImages(image);
    images.waitForPrefetches();
    EXPECT_TRUE(images.cache().contains(CardImageCacheKey::imageThumbnail(image)));

    for (ClipRecordType type : {ClipRecordType::text, ClipRecordType::richText, ClipRecordType::files,
                                ClipRecordType::color, ClipRecordType::video}) {
        // The count is read anew for each kind, after the last wait, so any image decoded for this
        // clip would show as a difference.
        const qsizetype count = images.cache().count();
        ClipRecord other = clip(type);
        other.imageThumbnail = png(3, 3);  // not shown by these kinds
        cache.prefetchImages(other);
        images.waitForPrefetches();
        EXPECT_EQ(images.cache().count(), count);
    }
}
