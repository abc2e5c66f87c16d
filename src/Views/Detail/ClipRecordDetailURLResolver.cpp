#include "Views/Detail/ClipRecordDetailURLResolver.h"

#include <QRegularExpression>

namespace ClipRecordDetailURLResolver {

std::optional<QUrl> webURL(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // A scheme is letters, digits, "+", "-" and "." after a first letter,
    // then ":" ("localhost:8080" reads as scheme "localhost", as URL parsers do).
    static const QRegularExpression schemePattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    if (schemePattern.match(trimmed).hasMatch()) {
        const QUrl url(trimmed, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            return url;
        }
    }
    const QUrl url(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

}  // namespace ClipRecordDetailURLResolver
