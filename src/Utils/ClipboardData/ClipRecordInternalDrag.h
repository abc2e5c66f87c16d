#pragma once

#include <QString>
#include <QUuid>

#include <optional>

class QMimeData;

// The private drag type that marks a dragged card as a clip of this
// application; its payload is the clip's id.
namespace ClipRecordInternalDrag {

// The application id followed by ".clip-record-id".
const QString& recordType();
// The id as the payload: upper-case hyphenated UUID text in UTF-8.
QByteArray payload(const QUuid& id);

bool canLoadRecordID(const QMimeData* mimeData);
// The clip id carried by a drop; none when the type is missing or its payload
// is not exactly one UUID.
std::optional<QUuid> loadRecordID(const QMimeData* mimeData);

}  // namespace ClipRecordInternalDrag
