// Costs of the clip store's file work: thumbnails, measuring folders, paths.
#include "Utils/Text/DataSizeUtils.h"
#include "Utils/FileUtils.h"
#include "Utils/Images/ThumbnailDataFactory.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Red rises from left to right and green from top to bottom, while blue is the exclusive or of the
// coordinates and changes from pixel to pixel, giving the encoder fine detail to store. At x = 5,
// y = 3 blue is 6; at x = 3999 of 4000 red is 254.
QByteArray encodedPhoto(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = qRgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xff);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

void imageThumbnail(benchmark::State& state, const char* format) {
    const QByteArray bytes = encodedPhoto(4000, 3000, format);
    for (auto _ : state) {
        // Reading moves the buffer's position and uses up the reader, so each iteration needs new
        // ones. The encoded bytes are shared with the buffer, not copied, which keeps this setup
        // cheap.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        benchmark::DoNotOptimize(ThumbnailDataFactory::imageThumbnailData(reader));
    }
}

// A 4000x3000 photograph captured as bytes: JPEG decodes straight to 456
// pixels, PNG has to be decoded whole first.
void BM_StoreFilesImageThumbnailJpeg4000x3000(benchmark::State& state) { imageThumbnail(state, "jpeg"); }
BENCHMARK(BM_StoreFilesImageThumbnailJpeg4000x3000)->Unit(benchmark::kMillisecond);

void BM_StoreFilesImageThumbnailPng4000x3000(benchmark::State& state) { imageThumbnail(state, "png"); }
BENCHMARK(BM_StoreFilesImageThumbnailPng4000x3000)->Unit(benchmark::kMillisecond);

void BM_StoreFilesLinkPreviewJpeg1200x630(benchmark::State& state) {
    const QByteArray bytes = encodedPhoto(1200, 630, "jpeg");
    for (auto _ : state) benchmark::DoNotOptimize(ThumbnailDataFactory::linkPreviewData(bytes));
}
BENCHMARK(BM_StoreFilesLinkPreviewJpeg1200x630)->Unit(benchmark::kMillisecond);

void BM_StoreFilesVideoCoverFromFrame1920x1080(benchmark::State& state) {
    // The frame is already a decoded picture, so no video decoding enters the figure. Its single
    // flat colour also leaves the encoder little to do.
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(Qt::darkGreen);
    for (auto _ : state) benchmark::DoNotOptimize(ThumbnailDataFactory::videoCoverData(frame));
}
BENCHMARK(BM_StoreFilesVideoCoverFromFrame1920x1080)->Unit(benchmark::kMillisecond);

// Measuring a folder of 10,000 small files spread over 100 sub-folders.
void BM_StoreFilesDirectorySize10000Files(benchmark::State& state) {
    // The tree is written once, before timing, and removed when the function returns. It holds 100
    // × 100 files of 10 bytes, 100,000 bytes of content in all.
    QTemporaryDir dir;
    for (int d = 0; d < 100; ++d) {
        const QString sub = dir.filePath(QStringLiteral("d%1").arg(d));
        QDir().mkpath(sub);
        for (int f = 0; f < 100; ++f) {
            QFile file(sub + QStringLiteral("/f%1").arg(f));
            file.open(QIODevice::WriteOnly);
            file.write("0123456789");
        }
    }
    const QUrl url = QUrl::fromLocalFile(dir.path());
    for (auto _ : state) benchmark::DoNotOptimize(FileUtils::directorySize(url));
}
BENCHMARK(BM_StoreFilesDirectorySize10000Files)->Unit(benchmark::kMillisecond);

void BM_StoreFilesNormalizedFileURL(benchmark::State& state) {
    // One path with several awkward parts: a parent step to resolve, a space, and a percent sign
    // that does not begin a valid escape.
    const QString path = QDir::tempPath() + QStringLiteral("/a/../missing folder/50%.txt");
    for (auto _ : state) benchmark::DoNotOptimize(FileUtils::normalizedFileURL(path));
}
BENCHMARK(BM_StoreFilesNormalizedFileURL);

void BM_StoreFilesFormatBytes(benchmark::State& state) {
    qint64 bytes = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DataSizeUtils::formatBytesToReadableSize(bytes));
        // Walks through sizes of very different magnitude, from bytes to gigabytes: 1, 10, 73,
        // 514, 3601, 25210 and so on. The remainder keeps the value below five billion, so the
        // product stays near 35 billion at most, which needs the 64-bit type.
        bytes = (bytes * 7 + 3) % 5'000'000'000LL;
    }
}
BENCHMARK(BM_StoreFilesFormatBytes);

}  // namespace
