/*
 * Keeps the spaces that clips can be filed into: creates, renames, deletes and orders them, and
 * moves clips in and out. Each operation copies its arguments into a job for the service's own
 * worker and returns a future at once. The job reads what it needs through the StoreContext of its
 * frame, writes in one transaction and reports the touched ids with changed() inside that
 * transaction. Creation yields the new id or none; the other futures carry no result, so a failure
 * there shows only in the log. Sort orders are multiples of sortSpacing, and creating, normalizing
 * and reordering all rely on that spacing.
 */
#include "Services/Store/ClipSpaceStorageService.h"

#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ClipSpaceTable.h"
#include "Storage/Clips/StoreContext.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"

#include <QRandomGenerator>

#include <algorithm>

PELU_LOGGING_CATEGORY(lcSpaceStore, "clip-space-storage-service")

namespace {

// Runs on the worker while a space is being created. The result is stored as the space's name, so
// it is looked up once and not again when the space is shown.
QString untitledName() { return L10n::shared().text(QStringLiteral("general.untitled")); }

}  // namespace

// The worker is built from m_container, not from the parameter, which has been moved from by then.
// This needs m_container to be declared before m_worker in the class.
ClipSpaceStorageService::ClipSpaceStorageService(std::shared_ptr<ModelContainer> container)
    : m_container(std::move(container)), m_worker(std::make_unique<StoreWorker>(m_container, "pelu-space-store")) {}

// Queued jobs hold a bare `this`, so the worker is shut down here, while the other members still
// exist.
ClipSpaceStorageService::~ClipSpaceStorageService() { m_worker->shutDown(); }

const QStringList& ClipSpaceStorageService::defaultIcons() {
    static const QStringList icons{
        QStringLiteral("\U0001F534"), QStringLiteral("\U0001F7E0"), QStringLiteral("\U0001F7E1"),
        QStringLiteral("\U0001F7E2"), QStringLiteral("\U0001F535"), QStringLiteral("\U0001F7E3"),
        QStringLiteral("\U0001F7E5"), QStringLiteral("\U0001F7E7"), QStringLiteral("\U0001F7E8"),
        QStringLiteral("\U0001F7E9"), QStringLiteral("\U0001F7E6"), QStringLiteral("\U0001F7EA")};
    return icons;
}

// R is deduced from `fallback`, so a body must return that same type: the void operations pass
// false and return bool, and that bool goes no further than their job.
template <typename R, typename F>
R ClipSpaceStorageService::inFrame(const char* failure, R fallback, F&& body) {
    return m_worker->inFrame(lcSpaceStore, failure, std::move(fallback), std::forward<F>(body));
}

QFuture<std::optional<QUuid>> ClipSpaceStorageService::createSpace(const QString& name, const QString& icon,
                                                                   IconType iconType) {
    return m_worker->submit<std::optional<QUuid>>([this, name, icon, iconType] {
        qCInfo(lcSpaceStore).noquote() << "🆕 开始创建 Space:" << name;
        // The bound 12 is exclusive and must match the length of defaultIcons(): it draws 0 to 11.
        // With a shorter list at() could be asked for an index out of range; icons added beyond
        // the twelfth would not be drawn.
        const QString finalIcon =
            icon.isEmpty() ? defaultIcons().at(static_cast<int>(QRandomGenerator::system()->bounded(12))) : icon;
        const QString finalName = name.isEmpty() ? untitledName() : name;
        return inFrame("❌ 创建 Space 失败:", std::optional<QUuid>(), [&](StoreContext& context) {
            const QList<ClipSpace> spaces = ClipSpaceTable::all(context.db());
            // The first space gets sortSpacing itself, the same value that normalizing gives to
            // position 1.
            double order = sortSpacing;
            if (!spaces.isEmpty()) {
                // Starts from a real entry instead of 0, so that the maximum is right even if all
                // orders are negative: -30 and -10 give -10. The new space then lands one spacing
                // behind the last one.
                double largest = spaces.first().sortOrder;
                for (const ClipSpace& space : spaces) largest = std::max(largest, space.sortOrder);
                order = largest + sortSpacing;
            }
            const ClipSpace space(QUuid::createUuid(), finalName, finalIcon, iconType, order,
                                  QDateTime::currentDateTimeUtc());
            context.transaction([&] {
                ClipSpaceTable::insert(context.db(), space);
                context.changed(space.id);
            });
            // Reached only when the transaction has not thrown, so success is not logged for a
            // space that failed to be written.
            qCInfo(lcSpaceStore).noquote() << "✅ Space 已创建:" << finalName;
            return std::optional<QUuid>(space.id);
        });
    });
}

QFuture<void> ClipSpaceStorageService::moveRecordToSpace(const QUuid& recordID, const QUuid& spaceID) {
    return m_worker->submit<void>([this, recordID, spaceID] {
        qCInfo(lcSpaceStore).noquote() << "🚚 开始移动卡片到 Space: recordID=" + StoreDatabase::uuidText(recordID) +
                                              ", spaceID=" + StoreDatabase::uuidText(spaceID);
        inFrame("❌ 移动剪贴板项目失败:", false, [&](StoreContext& context) {
            // Declared outside the transaction because the name is needed for the log afterwards.
            // `moved` can be true only if the space was found, which makes the later space->name
            // valid.
            std::optional<ClipSpace> space;
            bool moved = false;
            // Only the clip's space columns are written, inside the transaction
            // that finds the space: an enrichment or a paste of the clip
            // committed meanwhile stays.
            context.transaction([&] {
                space = ClipSpaceTable::fetch(context.db(), spaceID);
                // Leaves only the transaction body, with nothing written; `moved` stays false, so
                // a missing space and a missing clip end in the same error below.
                if (!space) return;
                moved = ClipRecordTable::setSpace(context.db(), recordID, space->id, QDateTime::currentDateTimeUtc());
                if (moved) context.changed(recordID);
            });
            if (!moved) {
                qCCritical(lcSpaceStore) << "❌ 移动剪贴板项目失败，找不到记录或 Space";
                return false;
            }
            qCInfo(lcSpaceStore).noquote() << "✅ 卡片已移动到 Space: recordID=" + StoreDatabase::uuidText(recordID) +
                                                  ", targetSpace=" + space->name;
            return true;
        });
    });
}

QFuture<void> ClipSpaceStorageService::removeRecordFromSpace(const QUuid& recordID) {
    return m_worker->submit<void>([this, recordID] {
        const QString idText = StoreDatabase::uuidText(recordID);
        qCInfo(lcSpaceStore).noquote() << "🚚 开始将卡片移出 Space: recordID=" + idText;
        inFrame("❌ removeRecordFromSpace 失败:", false, [&](StoreContext& context) {
            bool found = false;
            context.transaction([&] {
                // A clip hidden from the history that leaves its space comes back
                // to the history instead of vanishing from every list.
                found = ClipRecordTable::leaveSpace(context.db(), recordID, true);
                if (found) context.changed(recordID);
            });
            if (!found) {
                qCCritical(lcSpaceStore).noquote() << "❌ removeRecordFromSpace 失败，找不到记录: " + idText;
                return false;
            }
            qCInfo(lcSpaceStore).noquote() << "✅ 卡片已移出 Space: recordID=" + idText;
            return true;
        });
    });
}

QFuture<void> ClipSpaceStorageService::updateSpace(const QUuid& id, const std::optional<QString>& name,
                                                   const std::optional<QString>& icon,
                                                   std::optional<IconType> iconType) {
    return m_worker->submit<void>([this, id, name, icon, iconType] {
        inFrame("❌ 更新 Space 失败:", false, [&](StoreContext& context) {
            auto space = ClipSpaceTable::fetch(context.db(), id);
            if (!space) {
                qCCritical(lcSpaceStore).noquote() << "❌ 更新 Space 失败，找不到 Space:" << StoreDatabase::uuidText(id);
                return false;
            }
            // None keeps the stored value. An empty string is a value and is written as it is; the
            // defaults for an empty name or icon apply only in createSpace.
            if (name) space->name = *name;
            if (icon) space->icon = *icon;
            if (iconType) space->iconType = *iconType;
            context.transaction([&] {
                ClipSpaceTable::update(context.db(), *space);
                context.changed(id);
            });
            return true;
        });
    });
}

QFuture<void> ClipSpaceStorageService::deleteSpace(const QUuid& id) {
    return m_worker->submit<void>([this, id] {
        inFrame("❌ 删除 Space 失败:", false, [&](StoreContext& context) {
            const auto space = ClipSpaceTable::fetch(context.db(), id);
            if (!space) {
                qCCritical(lcSpaceStore).noquote() << "❌ 删除 Space 失败，找不到 Space:" << StoreDatabase::uuidText(id);
                return false;
            }
            context.transaction([&] {
                // The members as they are now (a clip filed in meanwhile included).
                const QList<ClipRecord> members =
                    ClipRecordTable::inSpace(context.db(), id, -1, 0, ClipRecordTable::Texts::prefix);
                // Clips hidden from the history come back to it: without their
                // space they would be listed nowhere.
                for (const ClipRecord& record : members) {
                    if (record.isHiddenInHistory()) ClipRecordTable::setHiddenInHistory(context.db(), record.id, false);
                    // Reported for visible members too, since they also change by losing their
                    // space. The members have to be read before the space is removed, as
                    // afterwards no clip refers to it.
                    context.changed(record.id);
                }
                ClipSpaceTable::remove(context.db(), id);  // its clips lose their space (SET NULL)
                context.changed(id);
            });
            return true;
        });
    });
}

QFuture<void> ClipSpaceStorageService::normalizeSpaceSortOrders() {
    return m_worker->submit<void>([this] {
        inFrame("❌ 整理 Space 排序失败:", false, [&](StoreContext& context) {
            QList<ClipSpace> spaces = ClipSpaceTable::all(context.db());
            // An order of 0 counts as not set and is replaced by the creation time in seconds. For
            // example, orders 5, 0 (created at second 700) and 20 give the keys 5, 700 and 20, so
            // the second space goes last.
            const auto key = [](const ClipSpace& space) {
                return space.sortOrder != 0 ? space.sortOrder : secondsSinceReferenceDate(space.createdAt);
            };
            std::stable_sort(spaces.begin(), spaces.end(), [&](const ClipSpace& a, const ClipSpace& b) {
                const double ka = key(a);
                const double kb = key(b);
                if (ka != kb) return ka < kb;
                // Equal keys fall back to the older space first; if the times are equal as well,
                // the stable sort keeps the order in which the table returned them.
                return a.createdAt < b.createdAt;
            });
            bool numbered = true;
            for (qsizetype i = 0; i < spaces.size(); ++i) {
                // Exact comparison of doubles works here because the stored values come from this
                // same expression.
                if (spaces[i].sortOrder != static_cast<double>(i + 1) * sortSpacing) numbered = false;
            }
            // Already numbered without gaps: no transaction is opened and no change is reported,
            // so repeated calls cost only the read.
            if (numbered) return true;
            context.transaction([&] {
                for (qsizetype i = 0; i < spaces.size(); ++i) {
                    spaces[i].sortOrder = static_cast<double>(i + 1) * sortSpacing;
                    ClipSpaceTable::update(context.db(), spaces[i]);
                    context.changed(spaces[i].id);
                }
            });
            return true;
        });
    });
}

// Spaces that are not in the list keep their old order, which may then equal a newly assigned one.
QFuture<void> ClipSpaceStorageService::reorderSpaces(const QList<QUuid>& idsInOrder) {
    return m_worker->submit<void>([this, idsInOrder] {
        if (idsInOrder.isEmpty()) return;
        inFrame("❌ 调整 Space 顺序失败:", false, [&](StoreContext& context) {
            QHash<QUuid, ClipSpace> byId;
            for (const ClipSpace& space : ClipSpaceTable::all(context.db())) byId.insert(space.id, space);
            context.transaction([&] {
                for (qsizetype i = 0; i < idsInOrder.size(); ++i) {
                    auto found = byId.find(idsInOrder[i]);
                    // An unknown id is skipped but still uses up its position: for A, unknown, B
                    // the orders are 1 and 3 times sortSpacing. An id listed twice ends up with
                    // its later position.
                    if (found == byId.end()) continue;
                    found->sortOrder = static_cast<double>(i + 1) * sortSpacing;
                    ClipSpaceTable::update(context.db(), *found);
                    context.changed(found->id);
                }
            });
            return true;
        });
    });
}
