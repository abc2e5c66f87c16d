#pragma once

#include "Models/EnumRawValue.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The kind of a clip. Stored by its raw text, which equals the case name.
enum class ClipRecordType { text, image, files, video, richText, color, link };

inline constexpr std::array<ClipRecordType, 7> allClipRecordTypes{
    ClipRecordType::text,     ClipRecordType::image, ClipRecordType::files, ClipRecordType::video,
    ClipRecordType::richText, ClipRecordType::color, ClipRecordType::link};

inline QString rawValue(ClipRecordType type) {
    switch (type) {
    case ClipRecordType::text: return QStringLiteral("text");
    case ClipRecordType::image: return QStringLiteral("image");
    case ClipRecordType::files: return QStringLiteral("files");
    case ClipRecordType::video: return QStringLiteral("video");
    case ClipRecordType::richText: return QStringLiteral("richText");
    case ClipRecordType::color: return QStringLiteral("color");
    case ClipRecordType::link: return QStringLiteral("link");
    }
    return QStringLiteral("text");
}

// Exact, case-sensitive match of a raw text; anything else gives nothing.
inline std::optional<ClipRecordType> clipRecordTypeFromRaw(QStringView raw) {
    return enumFromRawValue(allClipRecordTypes, raw);
}
