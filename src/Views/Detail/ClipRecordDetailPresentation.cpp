#include "Views/Detail/ClipRecordDetailPresentation.h"

#include "Utils/Localization/L10n.h"
#include "Views/Detail/ClipRecordDetailFooterFormatter.h"

namespace {

QString tr(const char* key) { return L10n::shared().text(QString::fromLatin1(key)); }

QString imageTitle(const ClipRecord& record) {
    if (const auto format = ClipRecordDetailFooterFormatter::imageFormat(record)) {
        return L10n::shared().text(QStringLiteral("card.title_image_with_format"), *format);
    }
    return tr("card.title_image");
}

QString filesTitle(const ClipRecord& record) {
    const QList<FileRecord> files = record.files.value_or(QList<FileRecord>());
    if (files.size() > 1) {
        return ClipRecordDetailFooterFormatter::localizedCountFormat(tr("card.title_files_with_count"), files.size());
    }
    if (files.isEmpty()) {
        return tr("card.title_file");
    }
    if (files.first().isDirectory) {
        return tr("card.title_folder");
    }
    const QString extension = ClipRecordDetailFooterFormatter::upperExtension(files.first().path);
    if (!extension.isEmpty()) {
        return L10n::shared().text(QStringLiteral("card.title_file_with_format"), extension);
    }
    return tr("card.title_file");
}

QString videoTitle(const ClipRecord& record) {
    if (record.files && !record.files->isEmpty()) {
        const QString extension = ClipRecordDetailFooterFormatter::upperExtension(record.files->first().path);
        if (!extension.isEmpty()) {
            return L10n::shared().text(QStringLiteral("card.title_video_with_format"), extension);
        }
    }
    return tr("card.title_video");
}

}  // namespace

QString ClipRecordDetailPresentation::title(const ClipRecord& record) {
    switch (record.type) {
    case ClipRecordType::text: return tr("card.title_text");
    case ClipRecordType::image: return imageTitle(record);
    case ClipRecordType::files: return filesTitle(record);
    case ClipRecordType::video: return videoTitle(record);
    case ClipRecordType::richText: return tr("card.title_rich_text");
    case ClipRecordType::color: return tr("card.title_color");
    case ClipRecordType::link: return tr("card.title_link");
    }
    return QString();
}
