/*
 * Makes the test data of the benchmarks: clips of random words, noisy JPEG pictures, and store
 * files filled with clips that the caller supplies. Text and pictures come from pseudo-random
 * generators, so equal seeds give equal data. The store writer knows nothing of the clip contents;
 * it calls back for each record and sets the times itself.
 */
#include "BenchClips.h"

#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ModelContainer.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>

namespace BenchClips {

namespace {

const QStringList& words() {
    static const QStringList list = {
        QStringLiteral("clipboard"), QStringLiteral("crème"),   QStringLiteral("invoice"), QStringLiteral("Müller"),
        QStringLiteral("meeting"),   QStringLiteral("résumé"),  QStringLiteral("server"),  QStringLiteral("deploy"),
        QStringLiteral("password"),  QStringLiteral("Straße"),  QStringLiteral("café"),    QStringLiteral("report"),
        QStringLiteral("https://example.org/path"),             QStringLiteral("function"), QStringLiteral("€42"),
        QStringLiteral("日本語"),     QStringLiteral("한국어"),   QStringLiteral("variable"), QStringLiteral("quarterly"),
    };
    return list;
}

}  // namespace

// Takes 8 to 47 words, as the upper bound of the generator is exclusive. Each call advances the
// caller's generator, so a history repeats only if its clips are made in the same order from the
// same seed.
ClipRecord textClip(QRandomGenerator& random, int index) {
    ClipRecord record = ClipRecord::create(index % 10 == 0 ? ClipRecordType::link : ClipRecordType::text);
    QStringList text;
    const int count = 8 + int(random.bounded(40));
    for (int w = 0; w < count; ++w) text.append(words()[int(random.bounded(words().size()))]);
    record.text = text.join(QLatin1Char(' '));
    if (index % 10 == 0) record.linkTitle = QStringLiteral("Page title %1 Überblick").arg(index);
    record.sourceApp = index % 3 == 0 ? QStringLiteral("Terminal") : QStringLiteral("Firefox");
    return record;
}

void writeStore(const QString& path, int count, const QDateTime& start, const std::function<ClipRecord(int)>& make) {
    auto container = ModelContainer::openFile(path);
    auto db = container->openConnection();
    db->transaction([&] {
        for (int i = 0; i < count; ++i) {
            ClipRecord record = make(i);
            // Both times are overwritten here, so any that the callback sets are lost.
            record.createdAt = start.addSecs(i * 60);
            record.lastPasteAt = record.createdAt;
            ClipRecordTable::insert(*db, record);
        }
    });
    // Brings the rows from the write-ahead log into the main file, so that the file at this path
    // holds them by itself.
    db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

QByteArray photo(int seed, int width, int height, int quality) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) + 1);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // One noise value, 0 to 23, is shared by the three channels of a pixel. The mask wraps
            // sums past 255 instead of clamping them: with seed 1, a red of 254 + 23 + 13 = 290
            // becomes 34.
            const int noise = int(random.bounded(24));
            line[x] = qRgb((x * 255 / width + noise + seed * 13) & 255, (y * 255 / height + noise) & 255,
                           ((x + y) * 128 / (width + height) + noise * 2 + seed) & 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", quality);
    return bytes;
}

}  // namespace BenchClips
