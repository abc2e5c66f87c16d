// Card snapshots, the decoded-image cache and the RTF reader.
#include "main/BenchClips.h"
#include "Utils/RichText/ClipRecordRichTextAttributedStringResolver.h"
#include "Utils/RichText/ClipRecordRichTextBackgroundResolver.h"
#include "Utils/Images/ImageRenderCache.h"
#include "Utils/RichText/RtfReader.h"
#include "Views/Cards/ClipCardSnapshot.h"
#include "Views/Cards/ClipCardSnapshotCache.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// A photo-like thumbnail, JPEG at 85.
QByteArray photoThumbnail(int seed, int width = 437, int height = 328) {
    return BenchClips::photo(seed, width, height, 85);
}

// Deals out seven shapes of clip in turn; files come twice, once with two entries and once with
// one. Of 1000 clips, the first six shapes get 143 each and the last gets 142. The seven shapes
// and five app ids share no factor, so each pairing turns up within 35 clips.
QList<ClipRecord> mixedClips(int count) {
    QList<ClipRecord> clips;
    // Made once for all image clips: the QByteArray is shared, not copied, when it is assigned to
    // a record.
    const QByteArray thumbnail = photoThumbnail(7, 240, 180);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        ClipRecord record;
        record.id = QUuid::createUuid();
        // Each clip is one second older than the one before, so the list runs from newest to
        // oldest.
        record.createdAt = now.addSecs(-i);
        record.sourceAppId = QStringLiteral("org.example.app%1").arg(i % 5);
        switch (i % 7) {
        case 0:
            record.type = ClipRecordType::text;
            record.text = QStringLiteral("Line of clipboard text number %1\n").repeated(30);
            // Counts UTF-16 units, as QString::size does.
            record.textCount = record.text->size();
            break;
        case 1:
            record.type = ClipRecordType::image;
            record.imageThumbnail = thumbnail;
            record.imageFormat = ImageFormat::png;
            // The size recorded for the full image, unlike that of the 240x180 thumbnail stored
            // beside it.
            record.imageWidth = 1920;
            record.imageHeight = 1080;
            break;
        case 2:
            record.type = ClipRecordType::files;
            record.files = QList<FileRecord>{
                FileRecord(QUuid::createUuid(), QStringLiteral("/home/me/Documents/report-%1.pdf").arg(i), 120000, now, false),
                FileRecord(QUuid::createUuid(), QStringLiteral("/home/me/Pictures/photo-%1.jpg").arg(i), 2400000, now, false)};
            break;
        case 3:
            record.type = ClipRecordType::link;
            record.text = QStringLiteral("https://www.example.com:8080/docs/page-%1").arg(i);
            record.linkTitle = QStringLiteral("Example page %1").arg(i);
            break;
        case 4:
            record.type = ClipRecordType::color;
            record.text = QStringLiteral("#FF8800");
            // The same colour as the text above: FF, 88 and 00 are 255, 136 and 0.
            record.color = QStringLiteral("rgba(255, 136, 0, 1)");
            break;
        case 5:
            record.type = ClipRecordType::richText;
            record.text = QStringLiteral("Formatted text %1").arg(i);
            // For i = 5 the reader gets {\rtf1\ansi {\b Formatted} text 5}, whose inner group
            // limits the bold to one word.
            record.richText = QStringLiteral("{\\rtf1\\ansi {\\b Formatted} text %1}").arg(i);
            record.richTextFormat = RichTextFormat::rtf;
            break;
        // Takes the remainder 6, a files clip with a single entry.
        default:
            record.type = ClipRecordType::files;
            record.files = QList<FileRecord>{
                FileRecord(QUuid::createUuid(), QStringLiteral("/home/me/Projects/pelu/src/Views/Cards/File%1.cpp").arg(i),
                           4096, now, false)};
            break;
        }
        clips.append(record);
    }
    return clips;
}

// A 1 MB document: a font table with a Chinese font, colours, formatting
// groups, Unicode escapes with their GBK fallbacks and background runs.
QString megabyteRtf() {
    // Opens the outer group, which stays open until the brace added after the loop. The first
    // colour entry is empty and stands for the automatic colour, so \cf1 is red and \highlight3 is
    // yellow.
    QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Helvetica;}"
        "{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red255\\green255\\blue0;}\n");
    int paragraph = 0;
    while (rtf.size() < 1024 * 1024) {
        rtf += QStringLiteral(
                   "\\pard\\f0\\fs24 Paragraph %1 with {\\b bold} and {\\i italic} words, "
                   "\\cf1 red\\cf0  text and {\\highlight3 highlighted} runs. "
                   "\\f1 \\uc2\\u20320\\'c4\\'e3\\u22909\\'ba\\'c3 \\'d6\\'d0\\'ce\\'c4\\f0  end.\\par\n")
                   .arg(paragraph++);
    }
    // Closes the group opened in the header, so the document is balanced.
    rtf += u'}';
    return rtf;
}

}  // namespace

static void BM_CardsBuildSnapshotsFor1000MixedClips(benchmark::State& state) {
    // Built outside the loop, so making the records is not timed.
    const QList<ClipRecord> clips = mixedClips(1000);
    for (auto _ : state) {
        for (const ClipRecord& record : clips) {
            // The snapshot takes the fingerprint as an argument, so the time for each snapshot
            // includes making it.
            ClipCardSnapshotFingerprint fingerprint(record, ColorScheme::light, true, std::nullopt,
                                                                std::nullopt);
            ClipCardSnapshot snapshot(record, ColorScheme::light, true, std::nullopt, std::nullopt,
                                                  fingerprint);
            benchmark::DoNotOptimize(snapshot);
        }
    }
    // A rate turned upside down gives the seconds per snapshot: 10 iterations in 0.2 s are 10,000
    // snapshots, 50,000 a second, and so 20 us each. The 1000 here must match the number of clips
    // built above.
    state.counters["per_snapshot_us"] =
        benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_CardsBuildSnapshotsFor1000MixedClips)->Unit(benchmark::kMillisecond);

static void BM_CardsSnapshotCacheHit(benchmark::State& state) {
    // Seven clips are one full round of mixedClips, one of each shape.
    const QList<ClipRecord> clips = mixedClips(7);
    auto& cache = ClipCardSnapshotCache::shared();
    // Fills the cache before the timing. The arguments must equal those in the timed loop, or the
    // loop would ask for snapshots that were not prepared here.
    for (const ClipRecord& record : clips) {
        cache.snapshot(record, ColorScheme::dark, true, std::nullopt, std::nullopt);
    }
    qsizetype i = 0;
    for (auto _ : state) {
        // Goes round the seven clips, so the figure is an average over the shapes and not the cost
        // of a single one.
        auto snapshot = cache.snapshot(clips[i++ % clips.size()], ColorScheme::dark, true, std::nullopt, std::nullopt);
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_CardsSnapshotCacheHit)->Unit(benchmark::kMicrosecond);

static void BM_CardsDecodeAndCache100PhotoThumbnails(benchmark::State& state) {
    QList<QByteArray> photos;
    QStringList keys;
    for (int i = 0; i < 100; ++i) {
        photos.append(photoThumbnail(i));
        keys.append(QStringLiteral("image-card-thumbnail:BENCH-%1:0").arg(i));
    }
    // A cache of its own, so nothing decoded by another benchmark is found in it.
    ImageRenderCache cache;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const QImage image = cache.image(keys[i], photos[i]);
            benchmark::DoNotOptimize(image);
        }
        state.PauseTiming();
        // Empties the 100 entries outside the timing, so that the next pass decodes again. Without
        // this only the first pass would decode, and the rest would measure cache hits.
        for (const QString& key : keys) cache.cache().remove(key);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CardsDecodeAndCache100PhotoThumbnails)->Unit(benchmark::kMillisecond);

static void BM_CardsDecodedImageCacheHit(benchmark::State& state) {
    ImageRenderCache cache;
    const QByteArray photo = photoThumbnail(1);
    const QString key = QStringLiteral("image-card-thumbnail:HIT:0");
    // Decodes the photo once before the timing, so that the loop finds it under the same key.
    cache.image(key, photo);
    for (auto _ : state) {
        const QImage image = cache.image(key, photo);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_CardsDecodedImageCacheHit)->Unit(benchmark::kMicrosecond);

static void BM_CardsRtfReaderOneMegabyte(benchmark::State& state) {
    const QString rtf = megabyteRtf();
    for (auto _ : state) {
        auto result = RtfReader::read(rtf);
        benchmark::DoNotOptimize(result);
    }
    // The text is plain ASCII, so its count of UTF-16 units equals the bytes of the same document
    // in a file.
    state.SetBytesProcessed(qint64(state.iterations()) * rtf.size());
}
BENCHMARK(BM_CardsRtfReaderOneMegabyte)->Unit(benchmark::kMillisecond);

// Six million groups opened and never closed: each saves no state of its own
// beyond the first few hundred, so this stays a plain scan of the text.
static void BM_CardsRtfReaderSixMillionOpenGroups(benchmark::State& state) {
    // 6 << 20 is 6,291,456 opening braces, all inside the first group.
    const QString rtf = QStringLiteral("{\\rtf1 ") + QString(6 << 20, u'{');
    for (auto _ : state) {
        auto result = RtfReader::read(rtf);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CardsRtfReaderSixMillionOpenGroups)->Unit(benchmark::kMillisecond);

namespace {
// The rich-text HTML readers on 100 KB of nested markup: Qt's reader for the
// drawn text and gumbo for the background and colour rules.
void BM_CardsRichTextHtmlNested100Kilobytes(benchmark::State& state) {
    // The opening paragraph has 12 characters. Plain nesting then adds 5 at a time and ends about
    // 20,000 levels deep; the other kind adds 9 at a time and ends about 11,100 deep. The final
    // word sits in the innermost div, so a reader has to go all the way down to reach it.
    QString html = QStringLiteral("<p>start</p>");
    while (html.size() < 100'000) {
        html += state.range(0) == 0 ? QStringLiteral("<div>") : QStringLiteral("<div></x>");
    }
    html += QStringLiteral("text");
    for (auto _ : state) {
        // Both readers run on the same markup in each pass, so the reported time is their sum.
        auto parsed = ClipRecordRichTextAttributedStringResolver::attributedString(html, RichTextFormat::html);
        auto background = ClipRecordRichTextBackgroundResolver::htmlBackground(html);
        benchmark::DoNotOptimize(parsed);
        benchmark::DoNotOptimize(background);
    }
}
// 0 plain nesting, 1 end tags of nothing.
BENCHMARK(BM_CardsRichTextHtmlNested100Kilobytes)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
}  // namespace
