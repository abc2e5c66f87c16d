/*
 * Decides whether a drag is worth accepting by comparing the format names it offers, without
 * reading its data, against one fixed list.
 */
#include "Views/Spaces/SpaceTabBarMetrics.h"

#include "Utils/ClipboardData/ClipRecordInternalDrag.h"
#include "Utils/ClipboardData/CopiedFileList.h"

#include <QMimeData>

namespace SpaceTabBarMetrics {

const QStringList& clipRecordDropTypes() {
    static const QStringList types = {
        ClipRecordInternalDrag::recordType(),
        QStringLiteral("text/plain"),
        CopiedFileList::uriListType(),
        QStringLiteral("text/rtf"),
        QStringLiteral("text/html"),
        QStringLiteral("image/"),
        QStringLiteral("application/x-qt-image"),
    };
    return types;
}

bool offersDropType(const QMimeData* mimeData) {
    if (!mimeData) {
        return false;
    }
    // An entry that ends in a slash matches as a prefix, so "image/" takes image/png; other
    // entries must match whole. Hence the separate prefix test below for text/plain with
    // parameters.
    for (const QString& format : mimeData->formats()) {
        for (const QString& type : clipRecordDropTypes()) {
            if (type.endsWith(u'/') ? format.startsWith(type) : format == type) {
                return true;
            }
        }
        if (format.startsWith(QLatin1String("text/plain"))) {
            return true;  // text/plain;charset=utf-8
        }
    }
    return false;
}

}  // namespace SpaceTabBarMetrics
