// The stored video metadata text, the preview-data rules, the duration text
// and the two process-wide caches.
#include "Utils/Video/VideoDurationFormatter.h"
#include "Utils/Video/VideoFileMetadata.h"
#include "Utils/Video/VideoFileMetadataCache.h"
#include "Utils/Video/VideoThumbnailCache.h"
#include "Utils/Enrichment/WebpageMetadata.h"

#include <QList>
#include <gtest/gtest.h>

#include <limits>

namespace {

VideoFileMetadata sample() {
    VideoFileMetadata m;
    m.duration = 83.417;
    m.format = QStringLiteral("MP4");
    m.dimensions = QStringLiteral("1920x1080");
    m.frameRate = QStringLiteral("29.97 fps");
    m.codec = QStringLiteral("H.264");
    m.isPlayable = true;
    return m;
}

// The text holds six fields joined by five tabs, in the order duration, format, dimensions, frame
// rate, codec, playable. Unset fields stay as empty slots, so a default record becomes five tabs
// and a 0.
TEST(VideoMetadataText, EncodesSixFieldsAndDecodesBack) {
    const VideoFileMetadata m = sample();
    EXPECT_EQ(m.encoded(), QStringLiteral("83.417\tMP4\t1920x1080\t29.97 fps\tH.264\t1"));
    EXPECT_EQ(VideoFileMetadata::fromEncoded(m.encoded()), m);
    EXPECT_EQ(VideoFileMetadata().encoded(), QStringLiteral("\t\t\t\t\t0"));
    VideoFileMetadata whole;
    // A whole number of seconds keeps one decimal place: 60 is written as 60.0.
    whole.duration = 60;
    EXPECT_EQ(whole.encoded(), QStringLiteral("60.0\t\t\t\t\t0"));
}

TEST(VideoMetadataText, DurationTextIgnoresTheLocale) {
    // Passing null only queries the locale. The returned text may be overwritten by the next
    // setlocale call, so it is copied into a string before the change.
    const char* previous = setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // German number rules use a decimal comma, so a duration written through the C locale would
    // come out as 12,345.
    setlocale(LC_ALL, "de_DE.UTF-8");
    VideoFileMetadata m;
    m.duration = 12.345;
    EXPECT_EQ(m.encoded().section(QLatin1Char('\t'), 0, 0), QStringLiteral("12.345"));
    EXPECT_EQ(VideoFileMetadata::fromEncoded(QStringLiteral("12.5\t\t\t\t\t0"))->duration, 12.5);
    // The locale belongs to the whole process, so later tests would inherit the change if it were
    // not put back.
    setlocale(LC_ALL, saved.c_str());
}

TEST(VideoMetadataText, DecodingRules) {
    struct Case {
        const char* text;
        bool decodes;
        std::optional<double> duration;
        bool playable;
    };
    // Exactly six fields are needed, and a bad duration costs only the duration. Zero, a negative
    // number, a leading space, inf and a word all leave it unset while the other fields survive.
    // In the last field 1 means playable; "true" and an empty field read as false.
    const Case cases[] = {
        {"\t\t\t\t", false, std::nullopt, false},                 // five fields
        {"1\tMP4\t\t\t\t1\textra", false, std::nullopt, false},   // seven fields
        {"long\tMP4\t1x1\t30 fps\tH.264\t1", true, std::nullopt, true},
        {"0\tMP4\t1x1\t30 fps\tH.264\t1", true, std::nullopt, true},
        {"-5\tMP4\t1x1\t30 fps\tH.264\t1", true, std::nullopt, true},
        {" 5\tMP4\t1x1\t30 fps\tH.264\t1", true, std::nullopt, true},
        {"inf\tMP4\t1x1\t30 fps\tH.264\t1", true, std::nullopt, true},
        {"5\tMP4\t1x1\t30 fps\tH.264\ttrue", true, 5.0, false},
        {"5\tMP4\t1x1\t30 fps\tH.264\t", true, 5.0, false},
    };
    for (const Case& c : cases) {
        const auto decoded = VideoFileMetadata::fromEncoded(QString::fromUtf8(c.text));
        ASSERT_EQ(decoded.has_value(), c.decodes) << c.text;
        if (decoded) {
            EXPECT_EQ(decoded->duration, c.duration) << c.text;
            EXPECT_EQ(decoded->isPlayable, c.playable) << c.text;
            EXPECT_EQ(decoded->format, QStringLiteral("MP4")) << c.text;
            EXPECT_EQ(decoded->codec, QStringLiteral("H.264")) << c.text;
        }
    }
    // No text at all gives no record, whereas text with six blank fields decodes to a default one.
    EXPECT_FALSE(VideoFileMetadata::fromEncoded(std::nullopt));
    const auto empty = VideoFileMetadata::fromEncoded(QStringLiteral("\t\t\t\t\t0"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, VideoFileMetadata());
}

TEST(VideoMetadataText, TabsAndLineBreaksInsideFieldsKeepTheTextDecodable) {
    VideoFileMetadata m;
    m.format = QStringLiteral("M\tP4");
    m.codec = QStringLiteral("odd\ncodec\r");
    m.dimensions = QStringLiteral("1x1");
    // A raw tab in the format would add a seventh field and make the text undecodable. Encoding
    // turns each tab, line feed and carriage return into one space, so such fields come back
    // altered: "M\tP4" returns as "M P4".
    const QString text = m.encoded();
    EXPECT_EQ(text.count(QLatin1Char('\t')), 5);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    const auto decoded = VideoFileMetadata::fromEncoded(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->format, QStringLiteral("M P4"));
    EXPECT_EQ(decoded->codec, QStringLiteral("odd codec "));
    EXPECT_EQ(decoded->dimensions, QStringLiteral("1x1"));
}

TEST(WebpageMetadataRules, SufficiencyPresentationAndMerge) {
    // An icon alone is worth showing, but it does not spare the web view run.
    WebpageMetadata faviconOnly;
    faviconOnly.favicon = QByteArray("x");
    EXPECT_FALSE(faviconOnly.hasMetadataSufficientToSkipWebView());
    EXPECT_TRUE(faviconOnly.hasPresentationMetadata());

    // Both checks treat a title of white space and an image without bytes as absent. They judge
    // the values without changing them, so the stored title keeps its spaces.
    WebpageMetadata blank;
    blank.title = QStringLiteral(" \n\t ");
    blank.image = QByteArray();
    EXPECT_FALSE(blank.hasMetadataSufficientToSkipWebView());
    EXPECT_FALSE(blank.hasPresentationMetadata());
    EXPECT_EQ(blank.title, QStringLiteral(" \n\t "));

    WebpageMetadata titled;
    titled.title = QStringLiteral("Mine");
    WebpageMetadata other;
    other.title = QStringLiteral("Theirs");
    other.image = QByteArray("img");
    other.imageWidth = 5;
    // The merge works field by field: the receiver's own title stays, while the image and its
    // width come from the other record. Merging with nothing gives an equal record.
    const WebpageMetadata merged = titled.fillingMissingValues(other);
    EXPECT_EQ(merged.title, QStringLiteral("Mine"));
    EXPECT_EQ(merged.image, QByteArray("img"));
    EXPECT_EQ(merged.imageWidth, 5);
    EXPECT_EQ(titled.fillingMissingValues(std::nullopt), titled);

    // A title that is set but empty still counts as set, so the merge does not replace it with
    // "Theirs".
    WebpageMetadata emptyTitle;
    emptyTitle.title = QString();
    EXPECT_EQ(emptyTitle.fillingMissingValues(other).title, QString());
}

TEST(VideoDurationText, Table) {
    // Seconds are rounded before they are split into hours and minutes: 3599.4 becomes 3599 and
    // shows 59:59, while 3599.5 becomes 3600 and shows 1:00:00. Unset, zero, negative and
    // non-finite values give the placeholder, and so does 1e300, which is finite but far too large
    // to count.
    const std::pair<std::optional<double>, const char*> cases[] = {
        {std::nullopt, "--:--"}, {0.0, "--:--"}, {-3.0, "--:--"},
        {std::numeric_limits<double>::infinity(), "--:--"}, {std::numeric_limits<double>::quiet_NaN(), "--:--"},
        {0.6, "0:01"}, {65.4, "1:05"}, {3599.4, "59:59"}, {3599.5, "1:00:00"}, {3661.0, "1:01:01"},
        {1e300, "--:--"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(VideoDurationFormatter::string(value), QString::fromLatin1(text));
    }
}

TEST(VideoCaches, StoredTextWinsAndNotificationsFillTheGaps) {
    // The cache outlives a single test, so a fresh id makes sure no earlier entry is found.
    const QUuid id = QUuid::createUuid();
    VideoFileMetadata cached = sample();
    cached.codec = QStringLiteral("HEVC");
    VideoFileMetadataCache::storeEncodedMetadata(cached.encoded(), id);
    EXPECT_EQ(VideoFileMetadataCache::metadata(id, std::nullopt), cached);
    // Reading with stored text returns that text's record and also replaces the cached one, as the
    // next read without text shows.
    EXPECT_EQ(VideoFileMetadataCache::metadata(id, sample().encoded()), sample());
    EXPECT_EQ(VideoFileMetadataCache::metadata(id, std::nullopt), sample());  // overwritten
    // Undecodable text is handled differently by the two calls: a read ignores it and falls back
    // to the cached record, while storing it leaves the id without an entry.
    EXPECT_EQ(VideoFileMetadataCache::metadata(id, QStringLiteral("broken")), sample());
    VideoFileMetadataCache::storeEncodedMetadata(QStringLiteral("broken"), id);
    EXPECT_FALSE(VideoFileMetadataCache::metadata(id, std::nullopt));

    const QUuid fileId = QUuid::createUuid();
    EXPECT_FALSE(VideoThumbnailCache::thumbnail(fileId, std::nullopt));
    VideoThumbnailCache::storeThumbnail(QByteArray("cover"), fileId);
    EXPECT_EQ(VideoThumbnailCache::thumbnail(fileId, std::nullopt), QByteArray("cover"));
    EXPECT_EQ(VideoThumbnailCache::thumbnail(fileId, QByteArray("stored")), QByteArray("stored"));
    EXPECT_EQ(VideoThumbnailCache::thumbnail(fileId, std::nullopt), QByteArray("stored"));
}

TEST(VideoCaches, CoverCacheStaysWithinItsBounds) {
    const QByteArray megabyte(1024 * 1024, 'x');
    QList<QUuid> ids;
    // Odd rounds store a mebibyte and even rounds five bytes, so 200 entries carry 100 MiB and
    // exceed both bounds. The newest 128 alone would hold 64 MiB plus 320 bytes, so a limit on the
    // count would not be enough.
    for (int i = 0; i < 200; ++i) {
        ids.append(QUuid::createUuid());
        VideoThumbnailCache::storeThumbnail(i % 2 ? megabyte : QByteArray("small"), ids.last());
    }
    int kept = 0;
    qint64 bytes = 0;
    for (const QUuid& id : ids) {
        if (const auto data = VideoThumbnailCache::thumbnail(id, std::nullopt)) {
            ++kept;
            bytes += data->size();
        }
    }
    EXPECT_LE(kept, 128);
    EXPECT_LE(bytes, 64 * 1024 * 1024);
    // Round 199 is odd, so the newest entry is a large one; room must be made by dropping others.
    EXPECT_TRUE(VideoThumbnailCache::thumbnail(ids.last(), std::nullopt));  // the newest stays
}

}  // namespace
