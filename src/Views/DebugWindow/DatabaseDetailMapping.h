#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"
#include "Models/FileRecord.h"
#include "Models/UsageEvent.h"
#include "Views/DebugWindow/KeyValueItem.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// Turns one stored record into the rows of the database browser's detail
// pane: the field names as keys, the values as display text. Reads only its
// argument.
namespace DatabaseDetailMapping {

// Formats shared with the browser's columns.
QString uuidText(const QUuid& id);
QString dateText(const QDateTime& date);
QString bytesText(const QByteArray& bytes);
QString orDash(const std::optional<QString>& text);

// The clip rows group by group, in the order the browser joins them.
KeyValueItems baseItems(const ClipRecord& record, const std::optional<QString>& spaceName);
KeyValueItems sourceItems(const ClipRecord& record);
KeyValueItems textItems(const ClipRecord& record);
KeyValueItems imageItems(const ClipRecord& record);
KeyValueItems filesItems(const ClipRecord& record);
KeyValueItems richTextItems(const ClipRecord& record);
KeyValueItems colorItems(const ClipRecord& record);
KeyValueItems linkItems(const ClipRecord& record);
KeyValueItems clipRecordItems(const ClipRecord& record, const std::optional<QString>& spaceName);

KeyValueItems makeItems(const ClipSpace& space);
KeyValueItems makeItems(const FileRecord& file);
KeyValueItems makeItems(const UsageEvent& event);

}  // namespace DatabaseDetailMapping
