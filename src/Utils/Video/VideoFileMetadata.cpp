/*
 * Converts video metadata to and from one line of TAB-separated text, and builds frame rate
 * labels. Encoding and decoding rely on the same field order, so a change on one side needs the
 * same change on the other. Both pass the duration through one positive-and-finite filter, which
 * normalized() applies too, so an unusable number turns into an absent one in all three.
 */
#include "Utils/Video/VideoFileMetadata.h"

#include "Utils/Text/StrictParsing.h"

#include <QStringList>

#include <charconv>
#include <cmath>

namespace {

// Writes the shortest digits that read back as the same double. Text without a point, an exponent,
// "nan" or "inf" gets ".0" appended, so 12 is stored as "12.0".
QString shortestDoubleText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
        && !text.contains(QLatin1Char('n')) && !text.contains(QLatin1Char('i'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

// Swaps each separator or line-break character for one blank, so the text keeps its length. An
// absent value becomes an empty field.
QString storedField(const std::optional<QString>& value) {
    if (!value) {
        return QString();
    }
    QString text = *value;
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
            || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x0B) || c == QChar(0x0C)
            || c == QChar(0x85)) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

// Absent and empty fields look the same once encoded; both come back as absent.
std::optional<QString> nonEmptyField(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<double> positiveFinite(std::optional<double> value) {
    if (value && std::isfinite(*value) && *value > 0) {
        return value;
    }
    return std::nullopt;
}

}  // namespace

QString VideoFileMetadata::encoded() const {
    const auto d = positiveFinite(duration);
    QStringList fields{d ? shortestDoubleText(*d) : QString(),
                       storedField(format),
                       storedField(dimensions),
                       storedField(frameRate),
                       storedField(codec),
                       isPlayable ? QStringLiteral("1") : QStringLiteral("0")};
    return fields.join(QLatin1Char('\t'));
}

std::optional<VideoFileMetadata> VideoFileMetadata::fromEncoded(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    // Empty parts must be kept: an absent codec leaves two TABs in a row, and dropping that gap
    // would give five pieces instead of six.
    const QStringList pieces = text->split(QLatin1Char('\t'), Qt::KeepEmptyParts);
    if (pieces.size() != 6) {
        return std::nullopt;
    }
    VideoFileMetadata metadata;
    metadata.duration = positiveFinite(StrictParsing::wholeNumber(pieces[0]));
    metadata.format = nonEmptyField(pieces[1]);
    metadata.dimensions = nonEmptyField(pieces[2]);
    metadata.frameRate = nonEmptyField(pieces[3]);
    metadata.codec = nonEmptyField(pieces[4]);
    // A last field other than "1" means not playable; it does not reject the text.
    metadata.isPlayable = pieces[5] == QLatin1String("1");
    return metadata;
}

// The test for a whole rate is exact: 30.0 gives "30 fps", but 29.999 reads "30.00 fps".
std::optional<QString> VideoFileMetadata::frameRateText(double rate) {
    if (!std::isfinite(rate) || rate <= 0 || rate >= 9.0e15) {
        return std::nullopt;
    }
    const double rounded = std::round(rate);
    if (rounded == rate) {
        return QString::number(qint64(rounded)) + QStringLiteral(" fps");
    }
    return QString::number(rate, 'f', 2) + QStringLiteral(" fps");
}

VideoFileMetadata VideoFileMetadata::normalized() const {
    VideoFileMetadata result = *this;
    // The list holds pointers into the copy, so resetting a field leaves this object untouched.
    for (auto* field : {&result.format, &result.dimensions, &result.frameRate, &result.codec}) {
        if (*field && (*field)->isEmpty()) {
            field->reset();
        }
    }
    result.duration = positiveFinite(duration);
    return result;
}
