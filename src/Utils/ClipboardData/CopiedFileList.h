#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The lists of file addresses that file managers put on the clipboard.
namespace CopiedFileList {

// One address a line, lines ended by CRLF (or LF); "#" starts a comment.
const QString& uriListType();
// "copy" or "cut" on the first line, then one address a line: the GNOME form
// (Nautilus, Nemo, PCManFM, Thunar) and MATE's own name for the same body,
// the only one Caja reads.
const QString& gnomeCopiedFilesType();
const QString& mateCopiedFilesType();
// Both of them, in the order they are read.
const QStringList& copiedFilesTypes();

enum class Form { uriList, copiedFiles };

// The local file addresses of a list, in its order, as written (percent
// escapes kept). Programs that hand over the list as a C string (libfm, so
// PCManFM) send its terminating NUL with it: NULs at the very end of the
// data end the list and are no part of its last address. Anything else that
// is no valid address, a raw NUL inside one included, is passed over.
QList<QUrl> localFileURLs(const QByteArray& data, Form form);

}  // namespace CopiedFileList
