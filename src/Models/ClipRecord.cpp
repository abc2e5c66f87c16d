#include "Models/ClipRecord.h"

#include <QTextBoundaryFinder>

ClipRecord ClipRecord::create(ClipRecordType type, bool hiddenInHistory) {
    ClipRecord record;
    record.id = QUuid::createUuid();
    record.type = type;
    record.createdAt = QDateTime::currentDateTimeUtc();
    record.lastPasteAt = QDateTime::currentDateTimeUtc();
    record.pasteCount = 0;
    record.renderRevision = 0;
    record.hiddenInHistory = hiddenInHistory;
    return record;
}


QString ClipRecord::idText() const { return id.toString(QUuid::WithoutBraces).toUpper(); }

namespace {

// Counts in pieces so a stop is seen soon. A piece ends where a character
// boundary is certain: after a line feed, or between two printable ASCII
// characters; a long stretch without either is counted whole.
constexpr qsizetype kScanPiece = 1 << 20;

qsizetype pieceEnd(QStringView text, qsizetype from) {
    const qsizetype size = text.size();
    if (size - from <= kScanPiece) {
        return size;
    }
    const auto printable = [](char16_t c) { return c >= 0x20 && c < 0x7F; };
    for (qsizetype i = from + kScanPiece; i < size; ++i) {
        const char16_t before = text[i - 1].unicode();
        if (before == u'\n' || (printable(before) && printable(text[i].unicode()))) {
            return i;
        }
    }
    return size;
}

}  // namespace

qint64 userPerceivedCharacterCount(const QString& text) { return *userPerceivedCharacterCount(text, nullptr); }

std::optional<qint64> userPerceivedCharacterCount(QStringView text, const std::atomic<bool>* stop) {
    qint64 count = 0;
    for (qsizetype from = 0; from < text.size();) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            return std::nullopt;
        }
        const qsizetype end = pieceEnd(text, from);
        const QStringView piece = text.mid(from, end - from);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece.constData(), int(piece.size()));
        while (finder.toNextBoundary() != -1) {
            ++count;
        }
        from = end;
    }
    return count;
}
