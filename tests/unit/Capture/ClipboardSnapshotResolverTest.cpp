/*
 * Checks how a clipboard offer is reduced to one kind of content, with files taken before an image
 * and an image before text. Each test that reads data fills an in-memory clipboard and hands it to
 * the resolver together with the type list that same clipboard advertises, so types and bytes
 * agree. File lists are checked against the disk, so those tests create real files in a temporary
 * directory that must outlive the resolving. When no file in a list survives, the result has to
 * fall back to the text offered beside it.
 */
#include "Platform/Clipboard/InMemoryClipboard.h"
#include "Services/Capture/ClipboardSnapshotResolver.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace ClipboardSnapshotResolver;

namespace {

// The encoded form is what a file list carries: a space becomes %20 and é becomes %C3%A9, so the
// resolver has to decode each entry before it can find the file.
QByteArray uri(const QString& path) {
    return QUrl::fromLocalFile(path).toEncoded();
}

std::optional<ResolvedContent> resolve(InMemoryClipboard& clipboard) {
    return resolvedContent(clipboard, clipboard.types());
}

}  // namespace

TEST(CaptureResolver, AdvertisedKindsFollowPriorityWhateverTheOfferOrder) {
    struct Case {
        QStringList types;
        QList<ContentKind> kinds;
    };
    // The third row offers text, image and files in exactly the reverse of the expected order. Two
    // image types still give a single image entry, and a type that maps to no kind, such as
    // TARGETS, adds nothing.
    const QList<Case> cases = {
        {{}, {}},
        {{QStringLiteral("TARGETS")}, {}},
        {{QStringLiteral("UTF8_STRING"), QStringLiteral("image/png"), QStringLiteral("text/uri-list")},
         {ContentKind::files, ContentKind::image, ContentKind::text}},
        {{QStringLiteral("STRING")}, {ContentKind::text}},
        {{QStringLiteral("x-special/gnome-copied-files")}, {ContentKind::files}},
        {{QStringLiteral("x-special/mate-copied-files"), QStringLiteral("UTF8_STRING")},
         {ContentKind::files, ContentKind::text}},
        {{QStringLiteral("image/tiff"), QStringLiteral("image/bmp")}, {ContentKind::image}},
        {{QStringLiteral("text/html")}, {}},  // rich text alone is no text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(advertisedContentKinds(c.types), c.kinds) << c.types.join(QLatin1Char(',')).toStdString();
    }
}

TEST(CaptureResolver, FilesKeepClipboardOrderAndDropMissingOnes) {
    QTemporaryDir dir;
    // The names run against the alphabet, "b file.txt" before "a.txt", so a result that was sorted
    // instead of kept in clipboard order would fail.
    const QString a = dir.filePath(QStringLiteral("b file.txt"));
    const QString b = dir.filePath(QStringLiteral("a.txt"));
    for (const QString& path : {a, b}) {
        ASSERT_TRUE(pelutest::writeFile(path, {}));
    }
    InMemoryClipboard clipboard;
    // Five lines go in and two come out: the comment, the missing file and the web address are
    // dropped, while the two real files keep their relative order.
    clipboard.setContent({{QStringLiteral("text/uri-list"),
                           uri(a) + "\r\n# comment\r\n" + uri(dir.filePath(QStringLiteral("gone.txt"))) + "\r\n" + uri(b) +
                               "\r\nhttps://example.com/x\r\n"},
                          {QStringLiteral("UTF8_STRING"), "names"}});
    const std::optional<ResolvedContent> content = resolve(clipboard);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->kind, ContentKind::files);
    // Asserted rather than expected, because the indexing below would run out of bounds on a
    // shorter list.
    ASSERT_EQ(content->files.size(), 2);
    // Compared in canonical form, since the temporary directory may itself be reached through a
    // symbolic link.
    EXPECT_EQ(content->files[0].toLocalFile(), QFileInfo(a).canonicalFilePath());
    EXPECT_EQ(content->files[1].toLocalFile(), QFileInfo(b).canonicalFilePath());

    // Nothing left of the files: the next advertised kind.
    clipboard.setContent({{QStringLiteral("x-special/gnome-copied-files"), "copy\n" + uri(dir.filePath(QStringLiteral("gone")))},
                          {QStringLiteral("UTF8_STRING"), "names"}});
    const std::optional<ResolvedContent> fallback = resolve(clipboard);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->kind, ContentKind::text);
    EXPECT_EQ(fallback->text, QStringLiteral("names"));
}

TEST(CaptureResolver, FileListsNameRealFilesOnDiskOnly) {
    // Pelu's own resources (Qt's ":" paths) and a path far past the system's
    // limit are no files: the copy is kept as the text that comes with it.
    QByteArray deep = "file://";
    // 40000 rounds of two bytes give a path of 80000 bytes, while Linux limits a path to 4096.
    for (int i = 0; i < 40000; ++i) {
        deep += "/a";
    }
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.txt"));
    ASSERT_TRUE(pelutest::writeFile(real, {}));
    InMemoryClipboard clipboard;
    // Two spellings of a resource path, one starting at the colon and one with a slash before it.
    // The closing line break lets a further entry be appended as a line of its own.
    const QByteArray hostile = "file::/assets/MenuBarIcon.svg\r\nfile:///:/assets/colors.json\r\n" + deep + "\r\n";
    clipboard.setContent({{QStringLiteral("text/uri-list"), hostile}, {QStringLiteral("UTF8_STRING"), "names"}});
    const std::optional<ResolvedContent> content = resolve(clipboard);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->kind, ContentKind::text);
    EXPECT_EQ(content->text, QStringLiteral("names"));

    // Beside a real file, only the real file is taken.
    clipboard.setContent({{QStringLiteral("text/uri-list"), hostile + uri(real) + "\r\n"}});
    const std::optional<ResolvedContent> files = resolve(clipboard);
    ASSERT_TRUE(files);
    ASSERT_EQ(files->kind, ContentKind::files);
    ASSERT_EQ(files->files.size(), 1);
    EXPECT_EQ(files->files[0].toLocalFile(), QFileInfo(real).canonicalFilePath());
}

// GNOME's form, or MATE's alone as Caja offers it: "copy" or "cut", then the
// addresses, the list possibly ended by NULs.
TEST(CaptureResolver, CopiedFilesAreReadWhenNoUriListIsOffered) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("été 1.txt"));
    ASSERT_TRUE(pelutest::writeFile(file, {}));
    // Starts with a line break so that "cut" or "copy" can be put straight in front. The first
    // entry is a directory, which counts as a file entry too.
    const QByteArray list = "\n" + uri(dir.path()) + "\n" + uri(file);
    const struct Case {
        QString type;
        QByteArray data;
    } cases[] = {
        {QStringLiteral("x-special/gnome-copied-files"), "cut" + list},
        {QStringLiteral("x-special/mate-copied-files"), "copy" + list},
        {QStringLiteral("x-special/mate-copied-files"), "copy" + list + QByteArray(2, '\0')},
    };
    for (const Case& c : cases) {
        InMemoryClipboard clipboard;
        clipboard.setContent({{c.type, c.data}, {QStringLiteral("UTF8_STRING"), "names"}});
        const std::optional<ResolvedContent> content = resolve(clipboard);
        ASSERT_TRUE(content) << c.type.toStdString();
        ASSERT_EQ(content->kind, ContentKind::files) << c.type.toStdString();
        ASSERT_EQ(content->files.size(), 2) << c.type.toStdString();
        EXPECT_EQ(content->files[0].toLocalFile(), QFileInfo(dir.path()).canonicalFilePath());
        EXPECT_EQ(content->files[1].toLocalFile(), QFileInfo(file).canonicalFilePath());
    }
}

TEST(CaptureResolver, ImagePrefersTiffThenTheFirstNonEmptyImageType) {
    InMemoryClipboard clipboard;
    // TIFF is preferred but empty here, and so is the BMP offered first, so the search must go on
    // to the PNG.
    clipboard.setContent({{QStringLiteral("image/bmp"), ""},
                          {QStringLiteral("image/png"), "PNGDATA"},
                          {QStringLiteral("image/tiff"), ""}});
    EXPECT_EQ(firstImageData(clipboard, clipboard.types()).value_or(QByteArray()), "PNGDATA");
    // PNG is offered first, yet TIFF wins once it holds data.
    clipboard.setContent({{QStringLiteral("image/png"), "PNGDATA"}, {QStringLiteral("image/tiff"), "TIFFDATA"}});
    EXPECT_EQ(firstImageData(clipboard, clipboard.types()).value_or(QByteArray()), "TIFFDATA");
}

TEST(CaptureResolver, TextCompanionIsRtfThenHtml) {
    struct Case {
        ClipboardContent content;
        std::optional<QString> richText;
        std::optional<RichTextFormat> format;
    };
    const QByteArray plain = "Grüße";
    // The first row offers HTML ahead of RTF and still expects RTF, so the order of the offer does
    // not decide. With plain text alone, both the rich text and its format stay unset.
    const QList<Case> cases = {
        {{{QStringLiteral("UTF8_STRING"), plain}, {QStringLiteral("text/html"), "<b>h</b>"}, {QStringLiteral("text/rtf"), "{\\rtf1 r}"}},
         QStringLiteral("{\\rtf1 r}"), RichTextFormat::rtf},
        {{{QStringLiteral("text/plain"), plain}, {QStringLiteral("text/html"), "<b>h</b>"}},
         QStringLiteral("<b>h</b>"), RichTextFormat::html},
        {{{QStringLiteral("UTF8_STRING"), plain}}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        InMemoryClipboard clipboard;
        clipboard.setContent(c.content);
        const std::optional<ResolvedContent> content = resolve(clipboard);
        ASSERT_TRUE(content);
        EXPECT_EQ(content->text, QString::fromUtf8(plain));
        EXPECT_EQ(content->richText, c.richText);
        EXPECT_EQ(content->richTextFormat, c.format);
    }
}

TEST(CaptureResolver, HtmlWithUtf16ByteOrderMarkIsDecoded) {
    QString html = QStringLiteral("<p>héllo</p>");
    QByteArray utf16("\xff\xfe", 2);
    // size() counts 16-bit units, so the byte length is twice that: 12 units make 24 bytes after
    // the 2-byte mark. FF FE announces little-endian order, which matches the appended units on a
    // little-endian machine.
    utf16.append(reinterpret_cast<const char*>(html.utf16()), html.size() * 2);
    InMemoryClipboard clipboard;
    clipboard.setContent({{QStringLiteral("UTF8_STRING"), "héllo"}, {QStringLiteral("text/html"), utf16}});
    const std::optional<ResolvedContent> content = resolve(clipboard);
    ASSERT_TRUE(content);
    // Equality with the original string also shows that the byte order mark is not left at the
    // front of the decoded text.
    EXPECT_EQ(content->richText, html);
}

TEST(CaptureResolver, EmptyPlainTextIsContentButNoTextTypeIsNot) {
    InMemoryClipboard clipboard;
    // An advertised text type with no bytes gives a result holding an empty text, whereas an empty
    // clipboard gives no result at all.
    clipboard.setContent({{QStringLiteral("UTF8_STRING"), ""}});
    const std::optional<ResolvedContent> content = resolve(clipboard);
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->text.isEmpty());
    clipboard.setContent({});
    EXPECT_FALSE(resolve(clipboard));
}

TEST(CaptureResolver, SecretMarks) {
    InMemoryClipboard clipboard;
    clipboard.setContent({{QStringLiteral("UTF8_STRING"), "x"}, {QStringLiteral("x-kde-passwordManagerHint"), "secret"}});
    EXPECT_TRUE(isMarkedSecret(clipboard, clipboard.types()));
    // The hint type is still present, so it is its value that decides and not its mere presence in
    // the type list.
    clipboard.setContent({{QStringLiteral("UTF8_STRING"), "x"}, {QStringLiteral("x-kde-passwordManagerHint"), "public"}});
    EXPECT_FALSE(isMarkedSecret(clipboard, clipboard.types()));
}
