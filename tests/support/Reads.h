#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"
#include "Models/FileRecord.h"
#include "Storage/Clips/ClipRecordQueries.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <gtest/gtest.h>

#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <utility>

namespace pelutest {

// Thrown by the reads below once they have failed the running test.
struct NothingRead : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a read gave: from the store, the X server, another program's output or
// the program's state. When it gave nothing, the running test fails at the
// caller's line, naming what was not read, and NothingRead is thrown, which
// ends the test there (GoogleTest counts it as a failure too) instead of
// letting it crash on the missing value or go on with an empty one.
//
// In a wait, test the optional itself instead (`return r && r->x == y;`): a
// read that gives nothing then only makes the wait go on.
template <typename T>
T readOrFail(std::optional<T> read, const QString& what, std::source_location at = std::source_location::current()) {
    if (read) return std::move(*read);
    const std::string message = what.toStdString() + " was not read";
    ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << message;
    throw NothingRead(message);
}

// The element at `index` of a list that may be shorter, as readOrFail.
template <typename T>
T elementOrFail(const QList<T>& list, qsizetype index, const QString& what,
                std::source_location at = std::source_location::current()) {
    if (index >= 0 && index < list.size()) return list.at(index);
    const std::string message = what.toStdString() + " has no element " + std::to_string(index) + " (it has " +
                                std::to_string(list.size()) + ")";
    ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << message;
    throw NothingRead(message);
}

// The last element of a list that may be empty, as readOrFail.
template <typename T>
T lastOrFail(const QList<T>& list, const QString& what, std::source_location at = std::source_location::current()) {
    return elementOrFail(list, list.size() - 1, what, at);
}

// The file at `index` of a clip of files; a clip read without its files, or
// with fewer, fails the test as elementOrFail.
inline FileRecord fileAt(const ClipRecord& record, qsizetype index,
                         std::source_location at = std::source_location::current()) {
    return elementOrFail(record.files.value_or(QList<FileRecord>()), index,
                         QStringLiteral("the files of clip %1").arg(record.id.toString()), at);
}

// A clip read whole from the store (ClipRecordQueries::record), as readOrFail.
inline ClipRecord storedRecord(ClipRecordQueries& queries, const QUuid& id,
                               std::source_location at = std::source_location::current()) {
    return readOrFail(queries.record(id), QStringLiteral("clip %1").arg(id.toString()), at);
}

// A clip read from the store as a list row (ClipRecordQueries::recordRow), as readOrFail.
inline ClipRecord storedRow(ClipRecordQueries& queries, const QUuid& id,
                            std::source_location at = std::source_location::current()) {
    return readOrFail(queries.recordRow(id), QStringLiteral("clip row %1").arg(id.toString()), at);
}

// A space read from the store (ClipRecordQueries::space), as readOrFail.
inline ClipSpace storedSpace(ClipRecordQueries& queries, const QUuid& id,
                             std::source_location at = std::source_location::current()) {
    return readOrFail(queries.space(id), QStringLiteral("space %1").arg(id.toString()), at);
}

}  // namespace pelutest
