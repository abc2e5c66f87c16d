/*
 * Builds the texts of a file row: the URL's file name gives an extension, the extension or a
 * localized fallback gives the kind, and the kind is joined with the readable size.
 */
#include "Views/Cards/FilesCardLocalization.h"

#include "Utils/Text/DataSizeUtils.h"
#include "Utils/FileUtils.h"
#include "Utils/Localization/L10n.h"


namespace FilesCardLocalization {

QString pathExtension(const QUrl& url) {
    const QString name = FileUtils::filename(url);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at 0 marks a hidden name and a dot at the end leaves no extension; "a.tar.gz" has its
    // last dot at 5 and gives "gz".
    if (dot <= 0 || dot + 1 >= name.size()) {
        return {};
    }
    return name.mid(dot + 1);
}

QString fileKindLabel(const FileRecord& file) {
    const L10n& l10n = L10n::shared();
    if (file.isDirectory) {
        return l10n[QStringLiteral("card.title_folder")];
    }
    const QString extension = pathExtension(FileUtils::storedFileURL(file.path)).toLower().toUpper();
    return extension.isEmpty() ? l10n[QStringLiteral("card.title_file")] : extension;
}

QString multipleFileItemInfo(const FileRecord& file) {
    return L10n::shared().text(QStringLiteral("%@ · %@"), fileKindLabel(file),
                               DataSizeUtils::formatBytesToReadableSize(file.size));
}

}  // namespace FilesCardLocalization
