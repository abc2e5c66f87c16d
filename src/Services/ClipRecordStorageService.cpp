#include "Services/ClipRecordStorageService.h"

#include "Storage/ClipRecordTable.h"
#include "Storage/ImageFileStorage.h"
#include "Storage/LinkFaviconFileStorage.h"
#include "Utils/ColorUtils/ColorUtils.h"
#include "Utils/Logging.h"

#include <QImage>

#include <cmath>

PELU_LOGGING_CATEGORY(lcClipStore, "clip-record-storage-service")

namespace {

bool isFiniteColor(const SRGBColor& c) {
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) && std::isfinite(c.alpha);
}

// A web address: the text starts with the scheme "http" or "https" exactly as
// written (case-sensitive, nothing before it) and parses as a URL.
std::optional<QUrl> webAddress(const QString& text) {
    if (!text.startsWith(QLatin1String("http:")) && !text.startsWith(QLatin1String("https:"))) return std::nullopt;
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return url;
}

ClipRecord newRecord(ClipRecordType type, const ClipRecordSource& source, const QString& text, bool hidden) {
    ClipRecord record = ClipRecord::create(type, hidden);
    record.sourceApp = source.name;
    record.sourceAppBundleId = source.bundleId;
    record.text = text;
    record.textCount = userPerceivedCharacterCount(text);
    return record;
}

}  // namespace

std::shared_ptr<ClipRecordStorageService> ClipRecordStorageService::create(std::shared_ptr<ModelContainer> container) {
    return std::make_shared<ClipRecordStorageService>(std::move(container));
}

ClipRecordStorageService::ClipRecordStorageService(std::shared_ptr<ModelContainer> container)
    : m_container(std::move(container)), m_worker(std::make_unique<StoreWorker>(m_container, "pelu-clip-store")) {}

ClipRecordStorageService::~ClipRecordStorageService() { m_worker.reset(); }

template <typename R, typename F>
R ClipRecordStorageService::inFrame(const char* failure, R fallback, F&& body) {
    return m_worker->inFrame(lcClipStore, failure, std::move(fallback), std::forward<F>(body));
}

// MARK: - Text captures

QFuture<std::optional<QUuid>> ClipRecordStorageService::addText(const ClipRecordSource& source, const QString& text,
                                                                bool hiddenInHistory) {
    return perform<std::optional<QUuid>>([this, source, text, hiddenInHistory] {
        return insertText(source, text, hiddenInHistory);
    });
}

QFuture<std::optional<QUuid>> ClipRecordStorageService::addColor(const ClipRecordSource& source, const QString& text,
                                                                 const QString& color,
                                                                 std::optional<ColorFormat> colorFormat) {
    return perform<std::optional<QUuid>>([this, source, text, color, colorFormat] {
        return insertColor(source, text, color, colorFormat);
    });
}

QFuture<std::optional<ClipRecordStorageService::CapturedTextInsertResult>> ClipRecordStorageService::addCapturedText(
    const ClipRecordSource& source, const QString& text, const std::optional<QString>& richText,
    std::optional<RichTextFormat> richTextFormat) {
    return perform<std::optional<CapturedTextInsertResult>>([this, source, text, richText, richTextFormat] {
        return insertCapturedText(source, text, richText, richTextFormat);
    });
}

std::optional<QUuid> ClipRecordStorageService::insertText(const ClipRecordSource& source, const QString& text,
                                                          bool hiddenInHistory) {
    qCInfo(lcClipStore) << "💾 开始保存文本内容";
    const ClipRecord record = newRecord(ClipRecordType::text, source, text, hiddenInHistory);
    return inFrame("❌ 保存文本内容失败:", std::optional<QUuid>(), [&](StoreContext& context) {
        context.transaction([&] {
            ClipRecordTable::insert(context.db(), record);
            context.changed(record.id);
        });
        qCInfo(lcClipStore) << "✅ 文本内容已保存";
        return std::optional<QUuid>(record.id);
    });
}

std::optional<QUuid> ClipRecordStorageService::insertColor(const ClipRecordSource& source, const QString& text,
                                                           const QString& color,
                                                           std::optional<ColorFormat> colorFormat) {
    qCInfo(lcClipStore) << "💾 开始保存颜色内容";
    ClipRecord record = newRecord(ClipRecordType::color, source, text, false);
    record.color = color;
    record.colorFormat = colorFormat;
    return inFrame("❌ 保存颜色内容失败:", std::optional<QUuid>(), [&](StoreContext& context) {
        context.transaction([&] {
            ClipRecordTable::insert(context.db(), record);
            context.changed(record.id);
        });
        qCInfo(lcClipStore).noquote() << "✅ 颜色内容已保存:" << text;
        return std::optional<QUuid>(record.id);
    });
}

std::optional<ClipRecordStorageService::CapturedTextInsertResult> ClipRecordStorageService::insertCapturedText(
    const ClipRecordSource& source, const QString& text, const std::optional<QString>& richText,
    std::optional<RichTextFormat> richTextFormat) {
    using Result = std::optional<CapturedTextInsertResult>;

    // 1. A colour notation (the rich text, if any, is not kept).
    if (const auto parsed = ColorUtils::stringToColor(text); parsed && isFiniteColor(*parsed)) {
        const QString stored = parsed->toRGBAString();
        if (!stored.isEmpty()) {
            const auto id = insertColor(source, text, stored, ColorUtils::inferredColorFormat(text));
            if (!id) return std::nullopt;
            return CapturedTextInsertResult{*id, ClipRecordType::color};
        }
    }

    // 2. A web address (the rich text, if any, is not kept).
    if (const auto url = webAddress(text)) {
        const ClipRecord record = newRecord(ClipRecordType::link, source, text, false);
        const Result result = inFrame("❌ 保存链接内容失败:", Result(), [&](StoreContext& context) {
            context.transaction([&] {
                ClipRecordTable::insert(context.db(), record);
                context.changed(record.id);
            });
            return Result(CapturedTextInsertResult{record.id, ClipRecordType::link});
        });
        if (result) enqueueLinkEnrichment(LinkEnrichmentInput{record.id, *url});
        return result;
    }

    // 3. Rich text with its format (an empty rich text counts).
    if (richText && richTextFormat) {
        ClipRecord record = newRecord(ClipRecordType::richText, source, text, false);
        record.richText = *richText;
        record.richTextFormat = *richTextFormat;
        return inFrame("❌ 保存富文本内容失败:", Result(), [&](StoreContext& context) {
            context.transaction([&] {
                ClipRecordTable::insert(context.db(), record);
                context.changed(record.id);
            });
            return Result(CapturedTextInsertResult{record.id, ClipRecordType::richText});
        });
    }

    // 4. Plain text.
    const auto id = insertText(source, text, false);
    if (!id) return std::nullopt;
    return CapturedTextInsertResult{*id, ClipRecordType::text};
}

// MARK: - Deletion

QFuture<bool> ClipRecordStorageService::deleteRecord(const QUuid& id, ClipRecordDeleteMode mode) {
    return perform<bool>([this, id, mode] { return deleteRecordNow(id, mode); });
}

bool ClipRecordStorageService::deleteRecordNow(const QUuid& id, ClipRecordDeleteMode mode) {
    return inFrame("❌ 删除剪贴板记录失败:", false, [&](StoreContext& context) {
        auto record = ClipRecordTable::fetch(context.db(), id, ClipRecordTable::Detail::listRow);
        if (!record) return false;

        if (mode == ClipRecordDeleteMode::history && record->space) {
            record->hiddenInHistory = true;
            context.transaction([&] {
                ClipRecordTable::update(context.db(), *record);
                context.changed(id);
            });
            qCInfo(lcClipStore).noquote() << "🙈 已从历史中隐藏:" << record->idText();
            return true;
        }

        if (mode == ClipRecordDeleteMode::removeFromSpace) {
            const bool hadSpace = record->space.has_value();
            record->space.reset();
            // A clip hidden from the history that leaves its space comes back to
            // the history instead of vanishing from every list.
            if (hadSpace && record->isHiddenInHistory()) record->hiddenInHistory = false;
            context.transaction([&] {
                ClipRecordTable::update(context.db(), *record);
                context.changed(id);
            });
            qCInfo(lcClipStore).noquote() << "📤 已移出 Space:" << record->idText();
            return true;
        }

        // permanent, or history for a clip in no space
        context.transaction([&] {
            ClipRecordTable::remove(context.db(), id);
            context.changed(id);
        });
        removeOwnFiles(id, record->imageFilePath);
        qCInfo(lcClipStore).noquote() << "🗑️ 已删除剪贴板记录:" << record->idText();
        return true;
    });
}

// MARK: - Updates

template <typename F>
bool ClipRecordStorageService::changeRecord(const QUuid& id, const char* failure, const char* missing, F&& change) {
    return inFrame(failure, false, [&](StoreContext& context) {
        auto record = ClipRecordTable::fetch(context.db(), id, ClipRecordTable::Detail::listRow);
        if (!record) {
            qCCritical(lcClipStore).noquote() << QString::fromUtf8(missing) << StoreDatabase::uuidText(id);
            return false;
        }
        change(*record);
        context.transaction([&] {
            ClipRecordTable::update(context.db(), *record);
            context.changed(id);
        });
        return true;
    });
}

QFuture<bool> ClipRecordStorageService::updateRecordToColor(const QUuid& id, const QString& color) {
    return perform<bool>([this, id, color] {
        const bool done = changeRecord(id, "❌ 更新为颜色失败:", "❌ 更新为颜色失败，找不到记录:", [&](ClipRecord& record) {
            record.type = ClipRecordType::color;
            record.color = color;
            record.bumpRenderRevision();
        });
        if (done) qCInfo(lcClipStore).noquote() << "🎨 已更新为颜色:" << color;
        return done;
    });
}

QFuture<bool> ClipRecordStorageService::updateRecordToRichText(const QUuid& id, const QString& richText,
                                                               RichTextFormat format) {
    return perform<bool>([this, id, richText, format] {
        const bool done =
            changeRecord(id, "❌ 更新为富文本失败:", "❌ 更新为富文本失败，找不到记录:", [&](ClipRecord& record) {
                record.type = ClipRecordType::richText;
                record.richText = richText;
                record.richTextFormat = format;
                record.bumpRenderRevision();
            });
        if (done) qCInfo(lcClipStore) << "📝 已更新为富文本";
        return done;
    });
}

QFuture<bool> ClipRecordStorageService::updateRecordToLink(const QUuid& id, const LinkMetadataUpdate& metadata) {
    return perform<bool>([this, id, metadata] { return updateRecordToLinkNow(id, metadata); });
}

bool ClipRecordStorageService::updateRecordToLinkNow(const QUuid& id, const LinkMetadataUpdate& metadata) {
    return inFrame("❌ 更新链接信息失败:", false, [&](StoreContext& context) {
        auto record = ClipRecordTable::fetch(context.db(), id, ClipRecordTable::Detail::listRow);
        if (!record) {
            qCCritical(lcClipStore).noquote() << "❌ 更新链接信息失败，找不到记录:" << StoreDatabase::uuidText(id);
            return false;
        }
        ClipRecordTable::loadBlobs(context.db(), *record);
        // The favicon is written only once the clip is known to exist.
        const std::optional<QString> faviconPath = saveLinkFavicon(metadata.favicon, id);
        record->type = ClipRecordType::link;
        record->linkTitle = metadata.title;
        record->linkImage = metadata.image;
        record->linkFavicon.reset();
        record->linkFaviconFilePath = faviconPath;
        record->bumpRenderRevision();
        context.transaction([&] {
            ClipRecordTable::update(context.db(), *record);
            context.changed(id);
        });
        if (!faviconPath) deleteLinkFavicon(id);
        qCInfo(lcClipStore).noquote() << "🔗 链接信息已更新:" << record->idText();
        return true;
    });
}

// MARK: - Paste statistics

QFuture<void> ClipRecordStorageService::incrementPasteStats(const QUuid& recordID) {
    return perform<void>([this, recordID] {
        const bool done = changeRecord(recordID, "❌ 更新粘贴统计失败:", "❌ 更新粘贴统计失败，找不到记录:",
                                       [](ClipRecord& record) {
                                           record.lastPasteAt = QDateTime::currentDateTimeUtc();
                                           record.pasteCount += 1;
                                       });
        if (done) qCInfo(lcClipStore).noquote() << "📋 粘贴统计已更新:" << StoreDatabase::uuidText(recordID);
    });
}

// MARK: - History erasure

QFuture<void> ClipRecordStorageService::eraseHistory() {
    return perform<void>([this] { eraseHistoryNow(std::nullopt); });
}

QFuture<void> ClipRecordStorageService::eraseHistory(const QDateTime& before) {
    return perform<void>([this, before] { eraseHistoryNow(before); });
}

void ClipRecordStorageService::eraseHistoryNow(const std::optional<QDateTime>& before) {
    struct Removed {
        QUuid id;
        std::optional<QString> imageFilePath;
    };
    const char* failure = before ? "❌ 按时间清理历史失败:" : "❌ 清除历史失败:";
    inFrame(failure, false, [&](StoreContext& context) {
        const QList<ClipRecord> records = before ? ClipRecordTable::historyCreatedBefore(context.db(), *before)
                                                 : ClipRecordTable::all(context.db());
        QList<Removed> removed;
        context.transaction([&] {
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
        return true;
    });
}

// MARK: - Files beside the store

void ClipRecordStorageService::removeOwnFiles(const QUuid& id, const std::optional<QString>& imageFilePath) {
    deleteLinkFavicon(id);
    // Only the clip's own file in the managed folder goes; a user's image that
    // the clip merely points to stays where it is.
    if (imageFilePath && !imageFilePath->isEmpty()) ImageFileStorage::shared().removeManagedImage(id, *imageFilePath);
}

std::optional<QString> ClipRecordStorageService::saveLinkFavicon(const std::optional<QByteArray>& data,
                                                                 const QUuid& recordID) {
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

void ClipRecordStorageService::deleteLinkFavicon(const QUuid& recordID) {
    LinkFaviconFileStorage::shared().deleteFavicon(recordID);
}

// ==== Image and file captures, background file jobs, link enrichment ====

void ClipRecordStorageService::enqueueLinkEnrichment(const LinkEnrichmentInput& input) { Q_UNUSED(input); }
