#pragma once

#include "Services/Enrichment/LinkMediaEnrichment.h"
#include "Storage/Clips/StoreContext.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The clip store's background file jobs: the sizes of a files clip's entries
// and the cover and metadata of a video clip. The measuring and extracting
// block and run on job threads; what they found is written back on the
// store's worker.
namespace ClipRecordFileJobs {

struct FileInput {
    QUuid id;
    QString path;
    bool isDirectory = false;
};

// A clip's entries.
struct ClipFiles {
    QUuid recordId;
    QList<FileInput> files;
};

// The entries stored with size 0, by clip: newest clip first.
QList<ClipFiles> filesSizedZero(StoreContext& context);

// Measures every entry: at most four at once, started in list order, each one
// holding a permit of the process-wide limiter while it runs. A missing or
// unreadable entry measures 0, and so does one that is neither a regular file
// nor a folder. None when the jobs were stopped (the process is ending)
// before every entry was measured: a folder's walk ends at its next entry.
// An entry that another measuring of the process has under way is left to it
// and has no size in the result, as has one whose file system did not answer
// a look at its kind within ClipItemLooks::bound (it stays at 0 and is
// measured at a later start).
std::optional<QHash<QUuid, qint64>> measureSizes(const QList<FileInput>& files);

// The entries of `files` worth measuring again when they were stored with
// size 0: a folder, and a file that the file system says is not empty. A
// missing item, an empty file and anything else keep their 0, and so does an
// entry whose file system did not answer within ClipItemLooks::bound (it is
// measured at a later start). Reads each entry's status, so it waits up to
// that bound for each: job threads only.
QList<FileInput> measurableAgain(const QList<FileInput>& files);

// Whether a stored path names a regular file; false too when its file system
// did not answer within ClipItemLooks::bound. Job threads only.
bool isRegularFile(const QString& path);

// Writes the measured sizes of the clip's entries that changed. False when the
// clip has no entries left (it was deleted meanwhile).
bool applySizes(StoreContext& context, const QUuid& recordId, const QHash<QUuid, qint64>& sizesById);

// Extracts the cover and metadata of the video at `path` under a permit of the
// process-wide limiter, and logs how it went.
LinkMediaEnrichment::VideoThumbnailResult extractCover(LinkMediaEnrichment& media, const QString& path);

// Writes the cover and the encoded metadata of one entry where they changed.
// False when the clip has no entries left (it was deleted meanwhile).
bool applyCover(StoreContext& context, const QUuid& recordId, const QUuid& fileID,
                const std::optional<QByteArray>& thumbnail, const std::optional<QString>& encodedMetadata);

}  // namespace ClipRecordFileJobs
