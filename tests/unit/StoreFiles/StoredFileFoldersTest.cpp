/*
 * Checks two file stores on real temporary folders: one keeps clip images as files named by clip
 * id, the other keeps a favicon in a folder per clip and shares a render cache. The tests save
 * through the store and then look at the disk themselves, so a returned path alone proves nothing.
 * Much of the weight is on removal: what lies outside a store's folder, belongs to another clip or
 * is reached through a link has to survive it.
 */
#include "Storage/Files/ImageFileStorage.h"
#include "Storage/Files/LinkFaviconFileStorage.h"
#include "Utils/Images/ImageRenderCache.h"

#include "TestImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Gives empty bytes for a file that cannot be opened, so a missing file and an empty one look the
// same here.
QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ImageFileStorageTest : public ::testing::Test {
protected:
    // Declared before the store, whose folder path is built from it; members are initialized in
    // this order.
    QTemporaryDir dir;
    ImageFileStorage store{dir.filePath(QStringLiteral("support/PasteboardImages"))};
    QUuid id = QUuid::createUuid();
    // The stem the store gives its files: the id without braces, in capitals.
    QString upperId = id.toString(QUuid::WithoutBraces).toUpper();
};

TEST_F(ImageFileStorageTest, FileNameIsTheIdAndTheChosenExtension) {
    const QByteArray png = storefilestest::encodedPhoto(4, 4, "png");
    const struct {
        QByteArray bytes;
        std::optional<QString> format;
        const char* extension;
    } cases[] = {
        {png, QStringLiteral("jpg"), "jpg"},  // the given format wins
        {png, std::nullopt, "png"},
        {storefilestest::tinyGif(), std::nullopt, "gif"},
        {storefilestest::encodedPhoto(4, 4, "jpeg"), std::nullopt, "jpeg"},
        {QByteArrayLiteral("no image at all"), std::nullopt, "image"},
        {png, QStringLiteral("../x"), "png"},  // no path text from a format
    };
    // Each case saves under a new id, so no case can pass on a file left by the one before.
    for (const auto& c : cases) {
        const QUuid caseId = QUuid::createUuid();
        const auto path = store.saveImageData(c.bytes, caseId, c.format);
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, store.storageDirectory() + "/" +
                             caseId.toString(QUuid::WithoutBraces).toUpper() + "." + c.extension);
        EXPECT_EQ(readWholeFile(*path), c.bytes);
    }
}

// The path depends on the id and extension alone, so a second save with both the same lands on the
// first file, and the folder still holds one file with the later bytes.
TEST_F(ImageFileStorageTest, SavingAgainReplacesAndPngCopiesArePng) {
    const auto first = store.saveImageData(QByteArrayLiteral("one"), id, QStringLiteral("png"));
    const auto second = store.saveImageData(QByteArrayLiteral("two"), id, QStringLiteral("png"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(readWholeFile(*second), "two");
    EXPECT_EQ(QDir(store.storageDirectory()).entryList(QDir::Files).size(), 1);

    // saveImage takes a decoded picture instead of bytes and names it by the same id with "png"; a
    // null picture gives no path.
    const auto copy = store.saveImage(storefilestest::photo(5, 3), id);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->endsWith(upperId + ".png"));
    EXPECT_EQ(QImage(*copy).size(), QSize(5, 3));
    EXPECT_FALSE(store.saveImage(QImage(), id));
}

TEST_F(ImageFileStorageTest, RemovalNeverLeavesTheFolder) {
    // This file sits right beside the managed folder, so one ".." from the folder reaches it.
    const QString outside = dir.filePath(QStringLiteral("support/keep.png"));
    QFile(outside).open(QIODevice::WriteOnly);
    QDir(store.storageDirectory()).mkpath(QStringLiteral("sub"));
    const QString nested = store.storageDirectory() + "/sub/" + upperId + ".png";
    QFile(nested).open(QIODevice::WriteOnly);

    // None of these five names a file directly in the folder: a neighbour, the same neighbour
    // through "..", a file one level down, the folder itself and an empty path.
    store.deleteManagedImage(outside);
    store.deleteManagedImage(store.storageDirectory() + "/../keep.png");
    store.deleteManagedImage(nested);
    store.deleteManagedImage(store.storageDirectory());
    store.deleteManagedImage(QString());
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(nested));
    EXPECT_TRUE(QFileInfo(store.storageDirectory()).isDir());

    const auto path = store.saveImageData(QByteArrayLiteral("x"), id, QStringLiteral("png"));
    ASSERT_TRUE(path);
    // Spelled with a detour, but "sub/.." leads back into the folder, so this is the managed file
    // and it does go.
    store.deleteManagedImage(store.storageDirectory() + "/sub/../" + upperId + ".png");
    EXPECT_FALSE(QFile::exists(*path));
}

TEST_F(ImageFileStorageTest, ARecordRemovesOnlyItsOwnFile) {
    const QUuid other = QUuid::createUuid();
    const auto mine = store.saveImageData(QByteArrayLiteral("mine"), id, QStringLiteral("png"));
    const auto theirs = store.saveImageData(QByteArrayLiteral("theirs"), other, QStringLiteral("png"));
    // A user file with nothing before its extension, outside the managed folder.
    const QString userFile = dir.filePath(QStringLiteral(".png"));
    QFile(userFile).open(QIODevice::WriteOnly);
    ASSERT_TRUE(mine && theirs);

    // An image clip that refers to another clip's file or to a user file keeps it.
    EXPECT_FALSE(store.removeManagedImage(id, *theirs));
    EXPECT_FALSE(store.removeManagedImage(id, userFile));
    // A null id owns nothing, even when the path is a real managed file.
    EXPECT_FALSE(store.removeManagedImage(QUuid(), *mine));
    EXPECT_TRUE(QFile::exists(*theirs));
    EXPECT_TRUE(QFile::exists(userFile));

    // The result tells whether a file was removed: true once, then false for the same path.
    EXPECT_TRUE(store.removeManagedImage(id, *mine));
    EXPECT_FALSE(QFile::exists(*mine));
    EXPECT_FALSE(store.removeManagedImage(id, *mine));  // already gone
}

TEST_F(ImageFileStorageTest, AWriteIntoAMissingFolderFailsCleanly) {
    QDir(store.storageDirectory()).removeRecursively();
    QFile blocker(store.storageDirectory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a plain file where the folder was
    blocker.close();
    EXPECT_FALSE(store.saveImageData(QByteArrayLiteral("x"), id, QStringLiteral("png")));
    EXPECT_FALSE(store.saveImage(storefilestest::photo(2, 2), id));
}

class LinkFaviconFileStorageTest : public ::testing::Test {
protected:
    // Destruction runs in reverse, so the store goes first, then the cache it points to, then the
    // folder.
    QTemporaryDir dir;
    ImageRenderCache cache;
    LinkFaviconFileStorage store{dir.filePath(QStringLiteral("LinkFavicons")), &cache};
    QUuid id = QUuid::createUuid();
};

TEST_F(LinkFaviconFileStorageTest, OneFolderPerClipWithOneFavicon) {
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(32, 32, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    // The two icons differ in size, so the 32x32 read back below shows that the blue one replaced
    // the red one at the same path.
    const auto first = store.saveFavicon(red, id);
    const auto second = store.saveFavicon(blue, id);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(*second, store.rootDirectory() + "/" + id.toString(QUuid::WithoutBraces).toUpper() +
                           "/favicon.png");
    // Hidden files are counted too, so a dot file left over from writing would also fail this.
    EXPECT_EQ(QDir(store.folderPath(id)).entryList(QDir::Files | QDir::Hidden).size(), 1);
    const QImage stored(*second, "png");
    EXPECT_EQ(stored.size(), QSize(32, 32));
    EXPECT_EQ(LinkFaviconFileStorage::cacheKey(*second), "link-favicon-file:" + *second);

    EXPECT_FALSE(store.saveFavicon(QImage(), QUuid::createUuid()));

    store.deleteFavicon(id);
    EXPECT_FALSE(QFileInfo::exists(store.folderPath(id)));
    store.deleteFavicon(id);  // nothing left: silently fine
    EXPECT_TRUE(QFileInfo(store.rootDirectory()).isDir());
}

TEST_F(LinkFaviconFileStorageTest, DecodedFaviconsComeAndGoWithTheFiles) {
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::magenta);
    const auto path = store.saveFavicon(icon, id);
    ASSERT_TRUE(path);
    // The key is the prefix "link-favicon-file:" followed by the path, so it can still be worked
    // out after the file is gone.
    const QString key = LinkFaviconFileStorage::cacheKey(*path);

    // A card decodes the file under this key.
    EXPECT_FALSE(cache.imageAtPath(key, *path).isNull());
    EXPECT_TRUE(cache.cache().contains(key));

    // Eviction happens whether or not the folder still exists.
    QDir(store.folderPath(id)).removeRecursively();
    // The folder is already gone here, so the store cannot rely on finding the file to know which
    // cache entry to drop.
    store.deleteFavicon(id);
    EXPECT_FALSE(cache.cache().contains(key));
}

TEST_F(LinkFaviconFileStorageTest, ALinkedClipFolderIsNeverFollowed) {
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    QFile(elsewhere + "/precious.txt").open(QIODevice::WriteOnly);
    // The link stands exactly where the clip's own folder would be, so following it would write to
    // or delete from the other folder.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                        QFile::encodeName(store.folderPath(id)).constData()),
              0);
    QImage icon(4, 4, QImage::Format_RGB32);
    icon.fill(Qt::green);
    EXPECT_FALSE(store.saveFavicon(icon, id));
    store.deleteFavicon(id);
    EXPECT_TRUE(QFile::exists(elsewhere + "/precious.txt"));
    // Deleting took away the link itself, while the file behind it stayed.
    EXPECT_FALSE(QFileInfo(store.folderPath(id)).isSymLink());
}

}  // namespace
