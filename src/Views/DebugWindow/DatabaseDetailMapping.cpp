/*
 * Formats stored records as ordered key and value rows. Small text helpers serve all the record
 * kinds, and a clip's rows are built in groups that clipRecordItems joins. Absent values are
 * treated in two ways: the clip's content groups leave the row out, while the base and source
 * groups and the other records keep the row and show "-". The set of rows therefore varies between
 * clips but is fixed for spaces, files and usage events.
 */
#include "Views/DebugWindow/DatabaseDetailMapping.h"

#include "Models/ClipRecordType.h"
#include "Models/ColorFormat.h"
#include "Models/ImageFormat.h"
#include "Models/RichTextFormat.h"
#include "Models/UsageEventType.h"
#include "Utils/Text/DataSizeUtils.h"

#include <QLocale>

namespace DatabaseDetailMapping {

// QUuid writes lowercase hex digits, hence the toUpper.
QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Shown in the local time zone and the default locale's short format, so the same record can read
// differently on two machines. An invalid date gives empty text.
QString dateText(const QDateTime& date) {
    return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
}

// Only the size is shown, never the content: 2048 bytes read as "<Data 2048 bytes>".
QString bytesText(const QByteArray& bytes) {
    return QStringLiteral("<Data %1 bytes>").arg(bytes.size());
}

// Only an absent value becomes a dash; a present but empty string stays empty.
QString orDash(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("-");
}

namespace {
// An absent value adds no row, while a present but empty one still adds its key. Keys are read as
// Latin-1, so they should stay plain ASCII.
void addIf(KeyValueItems& items, const char* key, const std::optional<QString>& value) {
    if (value) {
        items.append({QString::fromLatin1(key), *value});
    }
}

// This and the two helpers below turn an optional field into optional text and pass absence
// through, which lets addIf decide about the row.
template <typename T>
std::optional<QString> number(const std::optional<T>& value) {
    return value ? std::optional<QString>(QString::number(*value)) : std::nullopt;
}

template <typename E>
std::optional<QString> raw(const std::optional<E>& value) {
    return value ? std::optional<QString>(rawValue(*value)) : std::nullopt;
}

std::optional<QString> bytes(const std::optional<QByteArray>& value) {
    return value ? std::optional<QString>(bytesText(*value)) : std::nullopt;
}
}  // namespace

// These rows are present for every clip. The space shows its name only when the record has a space
// and the caller supplied a name; if either is lacking, the value is "-".
KeyValueItems baseItems(const ClipRecord& r, const std::optional<QString>& spaceName) {
    return {
        {QStringLiteral("id"), uuidText(r.id)},
        {QStringLiteral("type"), rawValue(r.type)},
        {QStringLiteral("createdAt"), dateText(r.createdAt)},
        {QStringLiteral("lastPasteAt"), dateText(r.lastPasteAt)},
        {QStringLiteral("pasteCount"), QString::number(r.pasteCount)},
        {QStringLiteral("space"), r.space && spaceName ? *spaceName : QStringLiteral("-")},
    };
}

KeyValueItems sourceItems(const ClipRecord& r) {
    return {
        {QStringLiteral("sourceApp"), orDash(r.sourceApp)},
        {QStringLiteral("sourceAppBundleId"), orDash(r.sourceAppId)},
    };
}

KeyValueItems textItems(const ClipRecord& r) {
    KeyValueItems items;
    addIf(items, "text", r.text);
    addIf(items, "textCount", number(r.textCount));
    return items;
}

KeyValueItems imageItems(const ClipRecord& r) {
    KeyValueItems items;
    addIf(items, "imageWidth", number(r.imageWidth));
    addIf(items, "imageHeight", number(r.imageHeight));
    addIf(items, "imageFilePath", r.imageFilePath);
    addIf(items, "imageFormat", raw(r.imageFormat));
    addIf(items, "imageThumbnail", bytes(r.imageThumbnail));
    return items;
}

// A missing list and an empty one both give no rows. Otherwise there are exactly two, however many
// files there are: for /a and /b the count is "2" and the paths are one value with a line break
// between them.
KeyValueItems filesItems(const ClipRecord& r) {
    KeyValueItems items;
    if (r.files && !r.files->isEmpty()) {
        QStringList paths;
        for (const FileRecord& file : *r.files) {
            paths.append(file.path);
        }
        items.append({QStringLiteral("files.count"), QString::number(r.files->size())});
        items.append({QStringLiteral("files.paths"), paths.join(QLatin1Char('\n'))});
    }
    return items;
}

KeyValueItems richTextItems(const ClipRecord& r) {
    KeyValueItems items;
    addIf(items, "richText", r.richText);
    addIf(items, "richTextFormat", raw(r.richTextFormat));
    return items;
}

KeyValueItems colorItems(const ClipRecord& r) {
    KeyValueItems items;
    addIf(items, "color", r.color);
    addIf(items, "colorFormat", raw(r.colorFormat));
    return items;
}

KeyValueItems linkItems(const ClipRecord& r) {
    KeyValueItems items;
    addIf(items, "linkTitle", r.linkTitle);
    addIf(items, "linkImage", bytes(r.linkImage));
    addIf(items, "linkFavicon", bytes(r.linkFavicon));
    addIf(items, "linkFaviconFilePath", r.linkFaviconFilePath);
    return items;
}

// The order of the operands is the order of the rows. Every group is asked whatever the clip's
// type, so the fields that are set decide which rows appear, not r.type.
KeyValueItems clipRecordItems(const ClipRecord& r, const std::optional<QString>& spaceName) {
    return baseItems(r, spaceName) + sourceItems(r) + textItems(r) + imageItems(r) + filesItems(r) +
           richTextItems(r) + colorItems(r) + linkItems(r);
}

KeyValueItems makeItems(const ClipSpace& space) {
    return {
        {QStringLiteral("id"), uuidText(space.id)},
        {QStringLiteral("name"), space.name},
        {QStringLiteral("createdAt"), dateText(space.createdAt)},
    };
}

// The size appears twice, once in readable units and once as the exact byte count, since the
// readable form may be rounded.
KeyValueItems makeItems(const FileRecord& file) {
    return {
        {QStringLiteral("id"), uuidText(file.id)},
        {QStringLiteral("path"), file.path},
        {QStringLiteral("size"), DataSizeUtils::formatBytesToReadableSize(file.size)},
        {QStringLiteral("size.bytes"), QString::number(file.size)},
        {QStringLiteral("videoMetadata"), orDash(file.videoMetadata)},
        {QStringLiteral("createdAt"), dateText(file.createdAt)},
    };
}

// Optional fields keep their row here and show "-" when absent, so every event has the same keys
// in the same order.
KeyValueItems makeItems(const UsageEvent& event) {
    return {
        {QStringLiteral("id"), uuidText(event.id)},
        {QStringLiteral("type"), rawValue(event.type)},
        {QStringLiteral("timestamp"), dateText(event.timestamp)},
        {QStringLiteral("year"), QString::number(event.year)},
        {QStringLiteral("month"), QString::number(event.month)},
        {QStringLiteral("day"), QString::number(event.day)},
        {QStringLiteral("hour"), QString::number(event.hour)},
        {QStringLiteral("dayKey"), event.dayKey},
        {QStringLiteral("recordID"), event.recordID ? uuidText(*event.recordID) : QStringLiteral("-")},
        {QStringLiteral("contentType"), raw(event.contentType).value_or(QStringLiteral("-"))},
        {QStringLiteral("sourceApp"), orDash(event.sourceApp)},
        {QStringLiteral("sourceAppBundleId"), orDash(event.sourceAppId)},
        {QStringLiteral("targetApp"), orDash(event.targetApp)},
        {QStringLiteral("targetAppBundleId"), orDash(event.targetAppId)},
    };
}

}  // namespace DatabaseDetailMapping
