#pragma once

#include <QString>
#include <optional>

// Technical data of one video file. Its stored form (one text of six
// TAB-separated fields) lives in the file's FileRecord.
struct VideoFileMetadata {
    std::optional<QString> format;
    std::optional<double> duration;  // seconds
    std::optional<QString> dimensions;
    std::optional<QString> frameRate;
    std::optional<QString> codec;
    bool isPlayable = false;

    bool operator==(const VideoFileMetadata&) const = default;

    // The stored text: duration, format, dimensions, frame rate, codec and
    // "1"/"0" for playability, joined by single TABs. Absent fields are empty.
    // A TAB or line break inside a field is written as a blank so that the
    // text always decodes back into six fields.
    QString encoded() const;

    // Reads a stored text; none when the text is absent or does not hold
    // exactly six fields. A first field that is no positive finite number only
    // leaves the duration absent.
    static std::optional<VideoFileMetadata> fromEncoded(const std::optional<QString>& text);

    // Empty texts become absent; a duration that is not a positive finite
    // number becomes absent.
    VideoFileMetadata normalized() const;

    // "30 fps" for a whole rate, else the rate with two decimals ("29.97 fps");
    // none unless positive, finite and below 2^53.
    static std::optional<QString> frameRateText(double rate);
};
