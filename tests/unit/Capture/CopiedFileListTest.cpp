#include "Utils/ClipboardData/CopiedFileList.h"

#include <QStringList>

#include <cstddef>
#include <gtest/gtest.h>

using CopiedFileList::Form;

namespace {

// Every byte of the literal, NULs inside it too, without the compiler's own.
template <std::size_t N>
QByteArray bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

}  // namespace

// A NUL at the very end is the list's terminator (libfm sends the C string's
// own); anywhere else a NUL still spoils the address it is in, and an escaped
// one is part of the name, which then names no file.
TEST(CopiedFileList, ATrailingNulEndsTheListAndIsNoPartOfTheLastAddress) {
    const struct Case {
        const char* what;
        Form form;
        QByteArray data;
        QStringList urls;  // as written, percent escapes kept
    } cases[] = {
        {"one file, as libfm sends it", Form::uriList, bytes("file:///home/me/one.txt\0"),
         {"file:///home/me/one.txt"}},
        {"several, the last one ended by the NUL", Form::uriList,
         bytes("file:///a/one.txt\r\nfile:///a/two%20words.txt\r\nfile:///a/%C3%A9t%C3%A9.txt\0"),
         {"file:///a/one.txt", "file:///a/two%20words.txt", "file:///a/%C3%A9t%C3%A9.txt"}},
        {"several NULs", Form::uriList, bytes("file:///a/one.txt\0\0\0"), {"file:///a/one.txt"}},
        {"a NUL after the last line end", Form::uriList, bytes("file:///a/one.txt\r\n\0"),
         {"file:///a/one.txt"}},
        {"line feeds only, no NUL", Form::uriList, "file:///a/one.txt\nfile:///a/two.txt\n",
         {"file:///a/one.txt", "file:///a/two.txt"}},
        {"comments and other schemes", Form::uriList,
         bytes("# from a drop\r\nhttps://example.com/x\r\nfile:///a/one.txt\0"), {"file:///a/one.txt"}},
        {"a NUL inside a line spoils that address only", Form::uriList,
         bytes("file:///a/one\0.txt\r\nfile:///a/two.txt\0"), {"file:///a/two.txt"}},
        {"an escaped NUL is part of the name", Form::uriList, bytes("file:///a/nulx%00.txt\0"),
         {"file:///a/nulx%00.txt"}},
        {"copied files: copy", Form::copiedFiles,
         bytes("copy\nfile:///a/one.txt\nfile:///a/two%20words.txt\0"),
         {"file:///a/one.txt", "file:///a/two%20words.txt"}},
        {"copied files: cut of one", Form::copiedFiles, bytes("cut\nfile:///a/one.txt\0"),
         {"file:///a/one.txt"}},
        {"copied files: the header alone", Form::copiedFiles, bytes("copy\0"), {}},
        {"empty", Form::uriList, QByteArray(), {}},
        {"a NUL alone", Form::uriList, bytes("\0"), {}},
    };
    for (const Case& c : cases) {
        QStringList urls;
        for (const QUrl& url : CopiedFileList::localFileURLs(c.data, c.form)) {
            urls.append(QString::fromLatin1(url.toEncoded()));
        }
        EXPECT_EQ(urls.join(u'|').toStdString(), c.urls.join(u'|').toStdString()) << c.what;
    }
}
