#pragma once

#include <QByteArray>
#include <QString>

// Reads small files that others put on the desktop (settings files, theme
// indexes, icons, desktop entries) without trusting what the path names: a
// FIFO, a device such as /dev/zero or a link to one is never read, and never
// waited on, and no more than the bound is ever read, whatever size the file
// reports (files of /proc report 0).
namespace BoundedFileRead {

enum class Outcome {
    read,        // bytes holds the whole file
    missing,     // nothing at the path (or a link to nothing)
    notRegular,  // a FIFO, device, socket or folder: not opened for reading
    tooLarge,    // more than the bound: bytes is empty
    failed,      // an error opening or reading it
};

struct Result {
    Outcome outcome = Outcome::failed;
    QByteArray bytes;
    // How many bytes were taken from the file, kept or not.
    qint64 bytesRead = 0;
};

// The file at the path, links followed, when it is a regular file of at most
// `limit` bytes.
Result read(const QString& path, qint64 limit);

// The outcome in a few words, for a log line.
QString describe(Outcome outcome);

}  // namespace BoundedFileRead
