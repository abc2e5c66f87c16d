#include "Services/Store/ClipRecordUpdates.h"

#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Files/ImageFileStorage.h"
#include "Storage/Files/LinkFaviconFileStorage.h"
#include "Base/Logging.h"

#include <QImage>

// The clip store's category (ClipRecordStorageService.cpp).
PELU_DECLARE_LOGGING_CATEGORY(lcClipStore)

namespace ClipRecordUpdates {
namespace {

void deleteLinkFavicon(const QUuid& recordID) {
    LinkFaviconFileStorage::shared().deleteFavicon(recordID);
}

// Files beside the store that belong to a removed clip: its favicon folder
// and its own managed image (never a user's file that it only points to).
void removeOwnFiles(const QUuid& id, const std::optional<QString>& imageFilePath) {
    deleteLinkFavicon(id);
    // Only the clip's own file in the managed folder goes; a user's image that
    // the clip merely points to stays where it is.
    if (imageFilePath && !imageFilePath->isEmpty()) ImageFileStorage::shared().removeManagedImage(id, *imageFilePath);
}

// Writes the favicon file of a link clip; its path, or none.
std::optional<QString> saveLinkFavicon(const std::optional<QByteArray>& data, const QUuid& recordID) {
    if (!data) return std::nullopt;
    const QImage image = QImage::fromData(*data);
    if (image.isNull()) {
        qCWarning(lcClipStore).noquote() << "⚠️ favicon 数据无法解码为图片:" << StoreDatabase::uuidText(recordID);
        return std::nullopt;
    }
    const std::optional<QString> path = LinkFaviconFileStorage::shared().saveFavicon(image, recordID);
    if (!path) {
        qCWarning(lcClipStore).noquote() << "⚠️ favicon 写入磁盘失败:" << StoreDatabase::uuidText(recordID);
    }
    return path;
}

}  // namespace

bool remove(StoreContext& context, const QUuid& id, ClipRecordDeleteMode mode) {
    enum class Outcome { missing, hidden, leftSpace, deleted };
    Outcome outcome = Outcome::missing;
    std::optional<QString> imageFilePath;
    // The clip is read inside the transaction: what it decides on (its
    // space) is what the store holds when the change is written.
    context.transaction([&] {
        const auto record =
            ClipRecordTable::fetch(context.db(), id, ClipRecordTable::Detail::listRow, ClipRecordTable::Texts::prefix);
        if (!record) return;
        if (mode == ClipRecordDeleteMode::history && record->space) {
            ClipRecordTable::setHiddenInHistory(context.db(), id, true);
            outcome = Outcome::hidden;
        } else if (mode == ClipRecordDeleteMode::removeFromSpace) {
            // spaceAddedAt stays as it was.
            ClipRecordTable::leaveSpace(context.db(), id, false);
            outcome = Outcome::leftSpace;
        } else {
            // permanent, or history for a clip in no space
            ClipRecordTable::remove(context.db(), id);
            imageFilePath = record->imageFilePath;
            outcome = Outcome::deleted;
        }
        context.changed(id);
    });
    const QString idText = StoreDatabase::uuidText(id);
    switch (outcome) {
    case Outcome::missing:
        return false;
    case Outcome::hidden:
        qCInfo(lcClipStore).noquote() << "🙈 已从历史中隐藏:" << idText;
        return true;
    case Outcome::leftSpace:
        qCInfo(lcClipStore).noquote() << "📤 已移出 Space:" << idText;
        return true;
    case Outcome::deleted:
        removeOwnFiles(id, imageFilePath);
        qCInfo(lcClipStore).noquote() << "🗑️ 已删除剪贴板记录:" << idText;
        return true;
    }
    return false;
}

bool setLink(StoreContext& context, const QUuid& id, const LinkMetadataUpdate& metadata) {
    const char* const missing = "❌ 更新链接信息失败，找不到记录:";
    if (!ClipRecordTable::fetch(context.db(), id, ClipRecordTable::Detail::listRow, ClipRecordTable::Texts::prefix)) {
        qCCritical(lcClipStore).noquote() << missing << StoreDatabase::uuidText(id);
        return false;
    }
    // The favicon is written only once the clip is known to exist.
    const std::optional<QString> faviconPath = saveLinkFavicon(metadata.favicon, id);
    bool found = false;
    // Only the link's own columns are written: a move to a space or a
    // paste committed meanwhile stays.
    context.transaction([&] {
        found = ClipRecordTable::setLink(context.db(), id, metadata.title, metadata.image, faviconPath);
        if (found) context.changed(id);
    });
    if (!found) {
        // Deleted while the favicon was written: the file goes too.
        deleteLinkFavicon(id);
        qCCritical(lcClipStore).noquote() << missing << StoreDatabase::uuidText(id);
        return false;
    }
    if (!faviconPath) deleteLinkFavicon(id);
    qCInfo(lcClipStore).noquote() << "🔗 链接信息已更新:" << StoreDatabase::uuidText(id);
    return true;
}

void eraseHistory(StoreContext& context, const std::optional<QDateTime>& before) {
    struct Removed {
        QUuid id;
        std::optional<QString> imageFilePath;
    };
    QList<ClipRecord> records;
    QList<Removed> removed;
    // Read inside the transaction: a clip filed into a space meanwhile is kept.
    context.transaction([&] {
        // Only ids, spaces and file paths are needed: long texts stay unread.
        records = before ? ClipRecordTable::historyCreatedBefore(context.db(), *before, ClipRecordTable::Texts::prefix)
                         : ClipRecordTable::all(context.db(), ClipRecordTable::Texts::prefix);
        for (const ClipRecord& record : records) {
            if (record.space) {
                ClipRecordTable::setHiddenInHistory(context.db(), record.id, true);
            } else {
                ClipRecordTable::remove(context.db(), record.id);
                removed.append(Removed{record.id, record.imageFilePath});
            }
            context.changed(record.id);
        }
    });
    for (const Removed& item : removed) removeOwnFiles(item.id, item.imageFilePath);
    if (!before) {
        qCInfo(lcClipStore) << "🗑️ 历史记录已清除";
    } else if (!records.isEmpty()) {
        qCInfo(lcClipStore) << "🗑️ 已清理过期历史记录:" << records.size();
    }
}

}  // namespace ClipRecordUpdates
