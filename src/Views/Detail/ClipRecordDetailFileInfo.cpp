/*
 * Turns a stored file record into the four strings shown for it. The stored path becomes a URL
 * first, and name, path and fallback kind are taken from that. The kind prefers the MIME
 * description and otherwise uses a localised word chosen by folder or extension.
 */
#include "Views/Detail/ClipRecordDetailFileInfo.h"

#include "Utils/Text/DataSizeUtils.h"
#include "Utils/FileUtils.h"
#include "Utils/Images/LookedFileTypes.h"
#include "Utils/Localization/L10n.h"

#include <QFileInfo>

ClipRecordDetailFileInfo::ClipRecordDetailFileInfo(const FileRecord& file) {
    const QUrl url = FileUtils::storedFileURL(file.path);
    filename = FileUtils::filename(url);
    path = FileUtils::shownText(url.toLocalFile());
    // value_or takes a finished value, so the fallback is worked out even when a description
    // exists.
    kind = typeDescription(file).value_or(fallbackKind(file, url));
    sizeText = DataSizeUtils::formatBytesToReadableSize(file.size);
}

std::optional<QString> ClipRecordDetailFileInfo::typeDescription(const FileRecord& file) {
    const QMimeType type = LookedFileTypes::type(file.path, file.isDirectory);
    // A look that found the entry missing overrules a valid type, so the caller shows the fallback
    // kind.
    if (const auto found = LookedFileTypes::found(file.path); found && found->kind == FileUtils::EntryKind::missing) {
        return std::nullopt;
    }
    // The default type is the MIME database's catch-all for unrecognised data; the extension tells
    // the reader more than its description would.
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
