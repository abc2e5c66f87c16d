#include "Services/Store/ClipRecordFileJobs.h"

#include "Services/Store/ClipItemLooks.h"
#include "Services/Store/ClipRecordBackgroundJobs.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Utils/FileLooks.h"
#include "Utils/FileUtils.h"
#include "Base/Logging.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <mutex>
#include <thread>
#include <vector>

// The clip store's category (ClipRecordStorageService.cpp).
PELU_DECLARE_LOGGING_CATEGORY(lcClipStore)

namespace ClipRecordFileJobs {
namespace {

// Only the status of an entry is read: a regular file measures its size, a
// folder the regular files below it, anything else (a named pipe, a socket, a
// device) nothing. None when its file system did not answer within the
// bound of a look at its kind (a mount that hangs): the walk is not begun.
std::optional<qint64> loadFileSize(const FileInput& input) {
    const QUrl url = QUrl::fromLocalFile(input.path);  // stored canonical, as this program reads it
    const std::optional<FileUtils::EntryKind> kind = FileLooks::within<FileUtils::EntryKind>(
        QStringLiteral("file looked at before its measuring: ") + input.path, {input.path}, ClipItemLooks::bound,
        [path = input.path] { return FileUtils::entryKind(path); });
    if (!kind) return std::nullopt;
    qint64 size = 0;
    try {
        switch (*kind) {
        case FileUtils::EntryKind::regularFile: size = FileUtils::fileSizeBytes(url); break;
        case FileUtils::EntryKind::directory:
            size = FileUtils::directorySize(url, [] { return ClipRecordBackgroundJobs::stopped(); });
            break;
        case FileUtils::EntryKind::missing:
        case FileUtils::EntryKind::other: break;
        }
    } catch (const FileUtilsError&) {
        size = 0;
    }
    return size;
}

// The entries being measured now by any clip store of the process. A second
// store over the same database (the sample data's) makes its own start-up
// pass, and an entry is walked once at a time.
struct MeasuredNow {
    std::mutex mutex;
    QSet<QUuid> ids;
};

MeasuredNow& measuredNow() {
    static auto* entries = new MeasuredNow;  // never destroyed: jobs may outlive main()
    return *entries;
}

// Holds the entries of `files` that no other measuring has.
class MeasuringClaim {
public:
    explicit MeasuringClaim(const QList<FileInput>& files) {
        std::lock_guard lock(measuredNow().mutex);
        for (const FileInput& file : files) {
            if (measuredNow().ids.contains(file.id)) continue;
            measuredNow().ids.insert(file.id);
            m_files.append(file);
        }
    }
    ~MeasuringClaim() {
        std::lock_guard lock(measuredNow().mutex);
        for (const FileInput& file : m_files) measuredNow().ids.remove(file.id);
    }
    MeasuringClaim(const MeasuringClaim&) = delete;
    MeasuringClaim& operator=(const MeasuringClaim&) = delete;

    const QList<FileInput>& files() const { return m_files; }

private:
    QList<FileInput> m_files;
};

bool hasAnyMetadata(const VideoFileMetadata& metadata) {
    return metadata.format || metadata.duration || metadata.dimensions || metadata.frameRate || metadata.codec ||
           metadata.isPlayable;
}

// Runs `change(file)` on each of the clip's entries (covers read when asked);
// an entry it changed is written back, and the clip's render revision goes up
// once when any was. False when the clip has no entries left.
template <typename Change>
bool changeEntries(StoreContext& context, const QUuid& recordId, bool withCovers, Change&& change) {
    bool found = false;
    context.transaction([&] {
        // No entries left: the clip was deleted meanwhile.
        const QList<FileRecord> entries = ClipRecordTable::files(context.db(), recordId, withCovers);
        found = !entries.isEmpty();
        bool changed = false;
        for (FileRecord file : entries) {
            bool coverChanged = false;
            if (!change(file, coverChanged)) continue;
            ClipRecordTable::updateFile(context.db(), file, coverChanged);
            changed = true;
        }
        if (changed) {
            ClipRecordTable::bumpRenderRevision(context.db(), recordId);
            context.changed(recordId);
        }
    });
    return found;
}

}  // namespace

QList<ClipFiles> filesSizedZero(StoreContext& context) {
    QList<ClipFiles> clips;
    for (const auto& [recordId, file] : ClipRecordTable::filesSizedZero(context.db())) {
        if (clips.isEmpty() || clips.last().recordId != recordId) clips.append(ClipFiles{recordId, {}});
        clips.last().files.append(FileInput{file.id, file.path, file.isDirectory});
    }
    return clips;
}

std::optional<QHash<QUuid, qint64>> measureSizes(const QList<FileInput>& wanted) {
    constexpr qsizetype maximumChildren = 4;
    const MeasuringClaim claim(wanted);
    const QList<FileInput>& files = claim.files();
    std::mutex resultsMutex;
    qsizetype next = 0;
    QHash<QUuid, qint64> sizesById;
    const auto child = [&] {
        for (;;) {
            qsizetype index;
            {
                std::lock_guard lock(resultsMutex);
                if (next >= files.size() || ClipRecordBackgroundJobs::stopped()) return;
                index = next++;
            }
            std::optional<qint64> size;
            {
                ClipRecordBackgroundWorkLimiter::Permit permit(ClipRecordBackgroundJobs::fileWorkLimiter());
                size = loadFileSize(files.at(index));
            }
            if (!size) continue;
            std::lock_guard lock(resultsMutex);
            sizesById.insert(files.at(index).id, *size);
        }
    };
    std::vector<std::thread> children;
    for (qsizetype i = 0; i < std::min(files.size(), maximumChildren); ++i) children.emplace_back(child);
    for (std::thread& t : children) t.join();
    // A walk that was stopped counted only part of its folder.
    if (ClipRecordBackgroundJobs::stopped()) return std::nullopt;
    return sizesById;
}

QList<FileInput> measurableAgain(const QList<FileInput>& files) {
    QList<FileInput> measurable;
    // One look for each path, however often the clip holds it; none once a
    // stop began, which waits for this job.
    QHash<QString, std::optional<bool>> looked;
    for (const FileInput& file : files) {
        if (ClipRecordBackgroundJobs::stopped()) return {};
        if (const auto known = looked.constFind(file.path); known != looked.cend()) {
            if (known->value_or(false)) measurable.append(file);
            continue;
        }
        // Within its bound: an entry on a mount that does not answer is left
        // at 0 for a later start, and the clips after it are still measured.
        const std::optional<bool> worth = FileLooks::within<bool>(
            QStringLiteral("file looked at again: ") + file.path, {file.path}, ClipItemLooks::bound, [path = file.path] {
                const QUrl url = QUrl::fromLocalFile(path);  // stored canonical, as this program reads it
                try {
                    switch (FileUtils::entryKind(path)) {
                    case FileUtils::EntryKind::directory: return true;
                    case FileUtils::EntryKind::regularFile: return FileUtils::fileSizeBytes(url) > 0;
                    case FileUtils::EntryKind::missing:
                    case FileUtils::EntryKind::other: break;
                    }
                } catch (const FileUtilsError&) {
                }
                return false;
            });
        looked.insert(file.path, worth);
        if (!worth) qCWarning(lcClipStore).noquote() << "⚠️ 文件系统未应答，暂不测量:" << file.path;
        if (worth.value_or(false)) measurable.append(file);
    }
    return measurable;
}

bool isRegularFile(const QString& path) {
    return FileLooks::within<bool>(QStringLiteral("file looked at: ") + path, {path}, ClipItemLooks::bound, [path] {
               return FileUtils::entryKind(path) == FileUtils::EntryKind::regularFile;
           }).value_or(false);
}

bool applySizes(StoreContext& context, const QUuid& recordId, const QHash<QUuid, qint64>& sizesById) {
    const bool found = changeEntries(context, recordId, false, [&](FileRecord& file, bool&) {
        const auto measured = sizesById.constFind(file.id);
        if (measured == sizesById.cend() || file.size == *measured) return false;
        file.size = *measured;
        return true;
    });
    if (found) qCInfo(lcClipStore) << "✅ 文件大小已更新:" << sizesById.size();
    return found;
}

LinkMediaEnrichment::VideoThumbnailResult extractCover(LinkMediaEnrichment& media, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QElapsedTimer elapsed;
    elapsed.start();
    qCInfo(lcClipStore).noquote() << "🎬 开始提取视频封面:" << name;
    LinkMediaEnrichment::VideoThumbnailResult result;
    {
        ClipRecordBackgroundWorkLimiter::Permit permit(ClipRecordBackgroundJobs::fileWorkLimiter());
        result = media.makeThumbnail(path);
    }
    const bool success = (result.data && !result.data->isEmpty()) || hasAnyMetadata(result.metadata);
    qCInfo(lcClipStore).noquote() << "🎬 视频封面提取结束:" << name << (success ? "成功" : "失败")
                                  << QString::number(elapsed.nsecsElapsed() / 1e9, 'f', 3) << "s";
    return result;
}

bool applyCover(StoreContext& context, const QUuid& recordId, const QUuid& fileID,
                const std::optional<QByteArray>& thumbnail, const std::optional<QString>& encodedMetadata) {
    return changeEntries(context, recordId, true, [&](FileRecord& file, bool& coverChanged) {
        if (file.id != fileID) return false;
        bool fileChanged = false;
        if (thumbnail && file.videoThumbnail != thumbnail) {
            file.videoThumbnail = thumbnail;
            coverChanged = fileChanged = true;
        }
        if (encodedMetadata && file.videoMetadata != encodedMetadata) {
            file.videoMetadata = encodedMetadata;
            fileChanged = true;
        }
        return fileChanged;
    });
}

}  // namespace ClipRecordFileJobs
