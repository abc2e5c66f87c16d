#include "BenchClips.h"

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

}  // namespace BenchClips
