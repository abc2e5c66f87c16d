// Link and media enrichment: page metadata extraction of a 1 MB page, cover
// and metadata of a 1080p H.264 file, and decoding the stored metadata text.
#include "Utils/Html/HTMLUtils.h"
#include "Utils/Html/HtmlDocument.h"
#include "Utils/Enrichment/LinkFaviconLocator.h"
#include "Utils/Video/VideoFileMetadata.h"
#include "Utils/Video/VideoThumbnailGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A page of about 1 MB: a real-looking head and a long article body.
QByteArray megabytePage() {
    QByteArray html =
        "<!doctype html><html><head><meta charset=utf-8><title>  Benchmark   page </title>"
        "<meta property='og:image' content='/hero.jpg'><meta name='twitter:title' content='t'>"
        "<link rel=icon sizes=16x16 href=/f16.png><link rel=apple-touch-icon sizes=180x180 href=/t.png>"
        "<script>var x = '<div><div><div>';</script><style>body{margin:0}</style></head><body>";
    int i = 0;
    while (html.size() < 1'000'000) {
        html += "<div class='card'><h2>Heading " + QByteArray::number(i) + "</h2><p>Lorem ipsum dolor sit amet, "
                "<a href='/item/" + QByteArray::number(i) + "'>consectetur</a> adipiscing <b>elit</b>, sed do "
                "eiusmod tempor incididunt ut labore et dolore magna aliqua.</p><ul><li>One<li>Two<li>Three</ul>"
                "<img src='/i/" + QByteArray::number(i) + ".png' alt='x'></div>\n";
        ++i;
    }
    return html + "</body></html>";
}

void BM_EnrichmentPageMetadataOneMegabyte(benchmark::State& state) {
    const QByteArray page = megabytePage();
    const QUrl root(QStringLiteral("https://example.com/"));
    for (auto _ : state) {
        const auto document = HtmlDocument::parse(page, QStringLiteral("https://example.com/a"), HtmlDocument::Scope::Metadata);
        auto title = HTMLUtils::getTitle(*document);
        auto image = HTMLUtils::getMetaImage(*document);
        auto icons = LinkFaviconLocator::faviconCandidates(*document, root);
        benchmark::DoNotOptimize(title);
        benchmark::DoNotOptimize(image);
        benchmark::DoNotOptimize(icons);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_EnrichmentPageMetadataOneMegabyte)->Unit(benchmark::kMillisecond);

QString fullHdVideo() {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fullhd.mp4"));
    if (!QFileInfo::exists(path)) {
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-y", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                           "testsrc2=size=1920x1080:rate=30:duration=10", "-c:v", "libx264", "-preset", "veryfast",
                           "-pix_fmt", "yuv420p", path});
    }
    return path;
}

void BM_EnrichmentVideoCoverAndMetadata1080p(benchmark::State& state) {
    const QString path = fullHdVideo();
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("ffmpeg could not make the test video");
        return;
    }
    for (auto _ : state) {
        auto result = VideoThumbnailGenerator::makeThumbnail(path);
        if (!result.data) {
            state.SkipWithError("no cover");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_EnrichmentVideoCoverAndMetadata1080p)->Unit(benchmark::kMillisecond);

void BM_EnrichmentDecodeStoredVideoMetadata(benchmark::State& state) {
    const QString text = QStringLiteral("83.417\tMP4\t1920x1080\t29.97 fps\tH.264\t1");
    for (auto _ : state) {
        auto decoded = VideoFileMetadata::fromEncoded(text);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_EnrichmentDecodeStoredVideoMetadata);

}  // namespace

namespace {
// The worst case: a meta tag at the very end makes the whole page parse.
void BM_EnrichmentPageMetadataOneMegabyteLateMeta(benchmark::State& state) {
    const QByteArray page = megabytePage() + "<meta name='twitter:image' content='/late.png'>";
    for (auto _ : state) {
        const auto document = HtmlDocument::parse(page, QString(), HtmlDocument::Scope::Metadata);
        auto image = HTMLUtils::getMetaImage(*document);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_EnrichmentPageMetadataOneMegabyteLateMeta)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {
// Hostile pages of the 2 MB a fetch reads, each with a meta tag at the end so
// that the whole page is parsed. They must stay in the time of an ordinary
// page: the readers stop where the tree would nest too deep.
QByteArray hostilePage(int kind) {
    static const QByteArray pieces[] = {"<div></x>", "<b><div></b>x", "<div/>", "<a>x", "<table><tr><td>",
                                        "<font><p>", "<div>"};
    QByteArray html = "<html><head><title>Hostile</title></head><body>";
    if (kind >= 7) {
        // Just inside the bounds: 500 open elements, then tags that each make
        // the parser look through all of them; or tags of 256 attributes each.
        QByteArray attributes = "<span";
        for (int i = 0; i < 256; ++i) {
            attributes += " a" + QByteArray::number(i);
        }
        attributes += "></span>";
        for (int i = 0; i < 500 && kind == 7; ++i) {
            html += "<div>";
        }
        while (html.size() < 2'000'000) {
            html += kind == 7 ? QByteArray("<p>x") : attributes;
        }
        return html + "<meta name='twitter:title' content='late'></body></html>";
    }
    while (html.size() < 2'000'000) {
        html += pieces[kind];
    }
    return html + "<meta name='twitter:title' content='late'></body></html>";
}

void BM_EnrichmentHostilePageTwoMegabytes(benchmark::State& state) {
    const QByteArray page = hostilePage(int(state.range(0)));
    for (auto _ : state) {
        const auto document = HtmlDocument::parse(page, QString(), HtmlDocument::Scope::Metadata);
        auto title = HTMLUtils::getTitle(*document);
        benchmark::DoNotOptimize(title);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
// 0 end tags of nothing, 1 misnested formatting, 2 self-closing divs, 3 unclosed
// links, 4 nested tables, 5 fonts in paragraphs, 6 plain nesting, 7 paragraphs
// under 500 open elements, 8 tags of 256 attributes.
BENCHMARK(BM_EnrichmentHostilePageTwoMegabytes)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

void BM_EnrichmentTagWithManyAttributes(benchmark::State& state) {
    QByteArray page = "<title>Attributes</title><div";
    for (int i = 0; page.size() < 2'000'000; ++i) {
        page += " a" + QByteArray::number(i);
    }
    page += "><meta name='twitter:title' content='late'>";
    for (auto _ : state) {
        const auto document = HtmlDocument::parse(page, QString(), HtmlDocument::Scope::Metadata);
        auto title = HTMLUtils::getTitle(*document);
        benchmark::DoNotOptimize(title);
    }
}
BENCHMARK(BM_EnrichmentTagWithManyAttributes)->Unit(benchmark::kMillisecond);
}  // namespace
