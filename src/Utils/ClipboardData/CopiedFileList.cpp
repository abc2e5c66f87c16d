/*
 * Names the clipboard types for copied files and turns their bodies into local file URLs. The
 * parser cuts trailing NULs, splits into lines, drops the action line in the copiedFiles form and
 * then filters line by line.
 */
#include "Utils/ClipboardData/CopiedFileList.h"

namespace CopiedFileList {

const QString& uriListType() {
    static const QString type = QStringLiteral("text/uri-list");
    return type;
}

const QString& gnomeCopiedFilesType() {
    static const QString type = QStringLiteral("x-special/gnome-copied-files");
    return type;
}

const QString& mateCopiedFilesType() {
    static const QString type = QStringLiteral("x-special/mate-copied-files");
    return type;
}

const QStringList& copiedFilesTypes() {
    static const QStringList types = {gnomeCopiedFilesType(), mateCopiedFilesType()};
    return types;
}

QList<QUrl> localFileURLs(const QByteArray& data, Form form) {
    qsizetype end = data.size();
    while (end > 0 && data.at(end - 1) == '\0') {
        --end;
    }
    QList<QByteArray> lines = data.first(end).split('\n');
    if (form == Form::copiedFiles && !lines.isEmpty()) {
        lines.removeFirst();  // "copy" or "cut"
    }
    QList<QUrl> urls;
    for (QByteArray line : std::as_const(lines)) {
        // Splitting at LF leaves the CR of a CRLF ending on the line; trimming removes it before
        // the address is parsed.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        // Strict mode makes a malformed address invalid instead of repairing it.
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile()) {
            urls.append(url);
        }
    }
    return urls;
}

}  // namespace CopiedFileList
