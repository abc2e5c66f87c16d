/*
 * Chooses a clip's header title by its kind. Text, rich text, colour and link have one fixed title
 * each, while image, files and video add a format, count or extension where one is found and
 * otherwise fall back to a plain title. Texts are looked up at each call, so a title asked for
 * after a language change comes in the new language.
 */
#include "Views/Detail/ClipRecordDetailPresentation.h"

#include "Utils/Localization/L10n.h"
#include "Views/Detail/ClipRecordDetailFooterFormatter.h"

namespace {

QString localizedText(const char* key) { return L10n::shared().text(QString::fromLatin1(key)); }

QString imageTitle(const ClipRecord& record) {
    if (const auto format = ClipRecordDetailFooterFormatter::imageFormat(record)) {
        return L10n::shared().text(QStringLiteral("card.title_image_with_format"), *format);
    }
    return localizedText("card.title_image");
}

// The order of the tests matters: several files are titled by their number whatever they are, so 3
// folders give the count title with 3. A single folder is recognised before its extension is
// looked at, or a dot in its name would make it pass for a file format.
QString filesTitle(const ClipRecord& record) {
    const QList<FileRecord> files = record.files.value_or(QList<FileRecord>());
    if (files.size() > 1) {
        return ClipRecordDetailFooterFormatter::localizedCountFormat(localizedText("card.title_files_with_count"),
                                                                     files.size());
    }
    if (files.isEmpty()) {
        return localizedText("card.title_file");
    }
    if (files.first().isDirectory) {
        return localizedText("card.title_folder");
    }
    const QString extension = ClipRecordDetailFooterFormatter::upperExtension(files.first().path);
    if (!extension.isEmpty()) {
        return L10n::shared().text(QStringLiteral("card.title_file_with_format"), extension);
    }
    return localizedText("card.title_file");
}

// Without a file, or with a first file that has no extension, the plain title serves.
QString videoTitle(const ClipRecord& record) {
    if (record.files && !record.files->isEmpty()) {
        const QString extension = ClipRecordDetailFooterFormatter::upperExtension(record.files->first().path);
        if (!extension.isEmpty()) {
            return L10n::shared().text(QStringLiteral("card.title_video_with_format"), extension);
        }
    }
    return localizedText("card.title_video");
}

}  // namespace

QString ClipRecordDetailPresentation::title(const ClipRecord& record) {
    switch (record.type) {
    case ClipRecordType::text: return localizedText("card.title_text");
    case ClipRecordType::image: return imageTitle(record);
    case ClipRecordType::files: return filesTitle(record);
    case ClipRecordType::video: return videoTitle(record);
    case ClipRecordType::richText: return localizedText("card.title_rich_text");
    case ClipRecordType::color: return localizedText("card.title_color");
    case ClipRecordType::link: return localizedText("card.title_link");
    }
    // Reached only by a value outside the enumeration; the title is then empty.
    return QString();
}
