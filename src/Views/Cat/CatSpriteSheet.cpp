/*
 * Turns the catalogue's PNG sheets into lists of square frames and keeps the result for the whole
 * process. loadAll answers from the cache or runs load for each definition; load finds the file
 * with locate, decodes it and cuts one image row per action. The cache and the resource root are
 * plain statics without locking.
 */
#include "Views/Cat/CatSpriteSheet.h"

#include "Views/Cat/CatSpriteCatalog.h"

#include <QFileInfo>
#include <QImageReader>

#include <optional>

namespace {

constexpr int kFrameSize = 32;

QString& resourceRoot() {
    static QString root = QStringLiteral(":");
    return root;
}

// The process-wide cache; main thread only.
std::optional<QList<CatSpriteSheet>>& sheetCache() {
    // No value means not loaded yet; an empty list is a finished load that found no usable sheet,
    // and it is not retried.
    static std::optional<QList<CatSpriteSheet>> sheets;
    return sheets;
}

QString locate(const QString& resourceName) {
    const QString fileName = resourceName + QStringLiteral(".png");
    for (const QString& candidate : {resourceRoot() + QStringLiteral("/Sprites/") + fileName,
                                     resourceRoot() + QStringLiteral("/") + fileName}) {
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

void CatSpriteSheet::setResourceRootForTesting(const QString& root) {
    resourceRoot() = root;
    sheetCache().reset();
}

QList<CatSpriteSheet> CatSpriteSheet::loadAll(const QLoggingCategory& logger) {
    if (sheetCache()) {
        return *sheetCache();
    }
    QList<CatSpriteSheet> sheets;
    for (const CatSpriteSheetDefinition& definition : CatSpriteCatalog::sheets()) {
        // A sheet that fails is left out and the rest still load.
        if (auto sheet = load(definition, logger)) {
            sheets.append(std::move(*sheet));
        }
    }
    sheetCache() = sheets;
    return sheets;
}

std::optional<CatSpriteSheet> CatSpriteSheet::load(const CatSpriteSheetDefinition& definition,
                                                   const QLoggingCategory& logger) {
    const QString path = locate(definition.resourceName);
    if (path.isEmpty()) {
        qCCritical(logger).noquote() << QStringLiteral("未找到猫咪雪碧图资源 ") + definition.resourceName +
                                            QStringLiteral(".png");
        return std::nullopt;
    }
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        qCCritical(logger).noquote() << QStringLiteral("无法解码猫咪雪碧图资源: ") + path;
        return std::nullopt;
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // Counts whole cells only: a width of 330 gives 10 columns and the last 10 pixels are ignored.
    const int columns = image.width() / kFrameSize;
    const int rows = image.height() / kFrameSize;

    CatSpriteSheet sheet;
    sheet.id = definition.id;
    sheet.title = definition.title;
    sheet.pixelWidth = image.width();
    sheet.pixelHeight = image.height();
    sheet.frameSize = kFrameSize;

    const QList<CatSpriteAction>& table = CatSpriteCatalog::actions();
    // Keeps the loop inside the table even if actionCount is negative or larger than the table.
    const int considered = std::min<int>(std::max(definition.actionCount, 0), table.size());
    for (int index = 0; index < considered; ++index) {
        const CatSpriteAction& action = table[index];
        if (action.row >= rows) {
            continue;
        }
        QList<QImage> frames;
        // The image may be narrower than the action: 8 columns and 12 frames leave 8. The kept
        // action still says 12, so the frame list's own size is the one to step by.
        const int count = std::min(action.frameCount, columns);
        for (int column = 0; column < count; ++column) {
            QImage frame = image.copy(kFrameSize * column, kFrameSize * action.row, kFrameSize, kFrameSize);
            if (frame.isNull()) {
                continue;
            }
            frames.append(std::move(frame));
        }
        sheet.actions.append(action);
        sheet.framesByActionID.insert(action.row, std::move(frames));
    }
    // An image of 22 rows with 18 kept actions leaves 4.
    sheet.emptyRowCount = std::max(rows - int(sheet.actions.size()), 0);
    return sheet;
}
