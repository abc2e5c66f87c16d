/*
 * Turns a clip id into a drag payload and back. A drop is accepted when it offers the private type
 * and its bytes are one complete hyphenated UUID; otherwise the reader logs the reason and returns
 * nothing.
 */
#include "Utils/ClipboardData/ClipRecordInternalDrag.h"

#include "Base/Constants.h"
#include "Base/Logging.h"

#include <QMimeData>
#include <QRegularExpression>

PELU_LOGGING_CATEGORY(lcInternalDrag, "clip-record-internal-drag")

namespace ClipRecordInternalDrag {

const QString& recordType() {
    static const QString type = Constants::appId() + QStringLiteral(".clip-record-id");
    return type;
}

QByteArray payload(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper().toUtf8();
}

bool canLoadRecordID(const QMimeData* mimeData) {
    const bool found = mimeData && mimeData->hasFormat(recordType());
    qCInfo(lcInternalDrag).noquote() << "🔍 拖放数据中是否有剪贴板记录:" << (found ? "true" : "false");
    return found;
}

std::optional<QUuid> loadRecordID(const QMimeData* mimeData) {
    if (!mimeData || !mimeData->hasFormat(recordType())) {
        qCCritical(lcInternalDrag) << "❌ 拖放数据中没有剪贴板记录类型";
        return std::nullopt;
    }
    // \A and \z match the absolute ends, so a trailing newline is refused too.
    static const QRegularExpression uuidText(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    const QByteArray data = mimeData->data(recordType());
    const QString text = QString::fromUtf8(data);
    // fromUtf8 replaces invalid bytes and drops a leading byte order mark, so the text is encoded
    // again and compared with the payload to catch both.
    if (text.toUtf8() != data || !uuidText.match(text).hasMatch()) {
        qCCritical(lcInternalDrag) << "❌ 无法读取拖放的剪贴板记录 ID";
        return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    qCInfo(lcInternalDrag).noquote() << "✅ 读取到拖放的剪贴板记录:" << text.toUpper();
    return id;
}

}  // namespace ClipRecordInternalDrag
