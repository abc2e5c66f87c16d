/*
 * Both readers return nothing unless the whole input is valid.
 */
#include "Utils/Text/StrictParsing.h"

#include <QStringDecoder>

#include <charconv>

namespace StrictParsing {

std::optional<double> wholeNumber(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || bytes.size() != text.size()) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto result = std::from_chars(bytes.constData(), end, value);
    // from_chars stops at the first character it can't use and still reports success, so "12abc"
    // is caught only by comparing the stop position with the end: it stops after "12".
    if (result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<QString> utf8Text(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace StrictParsing
