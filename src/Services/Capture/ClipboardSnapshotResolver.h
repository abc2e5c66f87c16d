#pragma once

#include "Models/RichTextFormat.h"
#include "Platform/Clipboard/Clipboard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Stateless rules that read the clipboard for a capture: which kinds of
// content it advertises and how each kind is read.
// The readers may wait on the owning client: call them off the main thread.
namespace ClipboardSnapshotResolver {

// The type by which password managers mark a secret they put on the clipboard.
inline const QString passwordManagerHintType = QStringLiteral("x-kde-passwordManagerHint");

// In priority order of capture.
enum class ContentKind { files, image, text };

struct ResolvedContent {
    ContentKind kind = ContentKind::text;
    QList<QUrl> files;   // files: existing local files or folders, in clipboard order
    QList<QUrl> folders; // files: those of them known to be folders
    QByteArray image;    // image: non-empty bytes in the type offered
    QString text;        // text: the plain text
    std::optional<QString> richText;               // with its format, or neither
    std::optional<RichTextFormat> richTextFormat;

    static ResolvedContent makeFiles(QList<QUrl> files);
    static ResolvedContent makeImage(QByteArray image);
    static ResolvedContent makeText(QString text, std::optional<QString> richText = std::nullopt,
                                    std::optional<RichTextFormat> format = std::nullopt);
};

QString kindName(ContentKind kind);

// A digest of everything a capture keeps of the content: equal digests mean
// the same kind and the same text, companion, files or image bytes.
QByteArray fingerprint(const ResolvedContent& content);

// Whether a password manager marked the content as secret.
bool isMarkedSecret(Clipboard& clipboard, const QStringList& types);

QList<ContentKind> advertisedContentKinds(const QStringList& types);
// Tries the kinds (all advertised ones when none are given) in order; the
// first that yields content wins.
std::optional<ResolvedContent> resolvedContent(Clipboard& clipboard, const QStringList& types,
                                               const std::optional<QList<ContentKind>>& considering = std::nullopt);
// The local files of a copied file list that exist, made canonical, and in
// `folders` those of them that are folders. When the file system does not
// answer within its bound (a mount that hangs), every entry as its text names
// it, none known to be a folder: the copy is kept all the same.
QList<QUrl> explicitExistingFileURLs(Clipboard& clipboard, const QStringList& types, QList<QUrl>* folders = nullptr);
std::optional<QByteArray> firstImageData(Clipboard& clipboard, const QStringList& types);
// The plain text, and its RTF (else HTML) companion.
std::optional<ResolvedContent> textContent(Clipboard& clipboard, const QStringList& types);

// The kinds after `kind` in `kinds`.
QList<ContentKind> kindsAfter(const QList<ContentKind>& kinds, ContentKind kind);

}  // namespace ClipboardSnapshotResolver
