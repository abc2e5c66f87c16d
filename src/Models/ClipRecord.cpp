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

qint64 userPerceivedCharacterCount(const QString& text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}
