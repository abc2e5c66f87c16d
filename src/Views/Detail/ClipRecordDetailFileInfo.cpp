#include "Views/Detail/ClipRecordDetailFileInfo.h"

#include "Utils/Text/DataSizeUtils.h"
#include "Utils/FileUtils.h"
#include "Utils/Localization/L10n.h"

#include <QFileInfo>

ClipRecordDetailFileInfo::ClipRecordDetailFileInfo(const FileRecord& file) {
    const QUrl url = FileUtils::normalizedFileURL(file.path);
    filename = FileUtils::filename(url);
    path = FileUtils::shownText(url.toLocalFile());
    kind = typeDescription(url).value_or(fallbackKind(file, url));
    sizeText = DataSizeUtils::formatBytesToReadableSize(file.size);
}

std::optional<QString> ClipRecordDetailFileInfo::typeDescription(const QUrl& url) {
    const QString path = url.toLocalFile();
    if (!FileUtils::existsOnDisk(path)) {
        return std::nullopt;
    }
    const QMimeType type = FileUtils::mimeType(path);
    if (!type.isValid() || type.isDefault() || type.comment().isEmpty()) {
        return std::nullopt;
    }
    return type.comment();
}

QString ClipRecordDetailFileInfo::fallbackKind(const FileRecord& file, const QUrl& url) {
    L10n& l10n = L10n::shared();
    if (file.isDirectory) {
        return l10n.text(QStringLiteral("card.title_folder"));
    }
    const QString extension = QFileInfo(FileUtils::filename(url)).suffix().toLower().toUpper();
    if (!extension.isEmpty()) {
        return l10n.text(QStringLiteral("card.title_file_with_format"), extension);
    }
    return l10n.text(QStringLiteral("card.title_file"));
}
