/*
 * Exercises how captured images and file lists become clips in a store, which files appear in the
 * managed image folder, and what is taken back when a step fails. Bytes given to addImageData are
 * written as a new file in that folder, while addImageFile records the path of a file that already
 * exists and adds nothing there. Both give back an id, or nothing on refusal, and the tests read
 * the record back through it. addFiles gives its id before the sizes are known, so waitForSizes
 * has to come before a measured size is checked. The image folder and the TrayNotices state
 * outlive a single test, hence the snapshots taken before and the clean-up after.
 */
#include "StoreFilesFixture.h"

#include "Services/App/TrayNotices.h"
#include "Storage/Files/ImageFileStorage.h"
#include "Utils/Localization/L10n.h"
#include "support/Reads.h"

#include <QImage>
#include <QSignalSpy>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using storefilestest::StoreFilesTest;

// A file that cannot be opened reads as an empty array, so a comparison with non-empty expected
// bytes still fails as it should.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(StoreFilesTest, ImageBytesBecomeAManagedFileAndAThumbnail) {
    // The image folder is shared by the whole process; count what this test adds.
    const qsizetype managedBefore = managedImages().size();
    // Large enough that the thumbnail has to be scaled down, while the record must keep the full
    // dimensions.
    const QByteArray jpeg = storefilestest::encodedPhoto(4000, 3000);
    const auto id = addImageData(jpeg);
    ASSERT_TRUE(id);
    const ClipRecord record = store.record(*id);
    EXPECT_EQ(record.type, ClipRecordType::image);
    EXPECT_EQ(record.imageFormat, ImageFormat::jpeg);
    EXPECT_EQ(record.imageWidth, 4000);
    EXPECT_EQ(record.imageHeight, 3000);
    EXPECT_EQ(record.sourceApp, store.source.name);
    ASSERT_TRUE(record.imageThumbnail);
    // The height is brought down to 328 and the width follows the 4:3 shape: 328 * 4000 / 3000 =
    // 437.3, stored as 437.
    EXPECT_EQ(QImage::fromData(*record.imageThumbnail).size(), QSize(437, 328));
    ASSERT_TRUE(record.imageFilePath);
    // The managed file is named after the record's id, so equal bytes captured twice cannot
    // collide.
    EXPECT_EQ(*record.imageFilePath,
              ImageFileStorage::shared().storageDirectory() + "/" + record.idText() + ".jpeg");
    // The managed file holds the captured bytes unchanged, not a re-encoded picture.
    EXPECT_EQ(readAll(*record.imageFilePath), jpeg);

    // TIFF bytes keep their own type; the same bytes twice give two clips and files.
    const QByteArray tiff = storefilestest::encodedPhoto(30, 20, "tiff");
    const auto first = addImageData(tiff);
    const auto second = addImageData(tiff);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(store.record(*first).imageFormat, ImageFormat::tiff);
    EXPECT_TRUE(store.record(*second).imageFilePath->endsWith(".tiff"));
    // One JPEG and two TIFF captures make three new files; folding the equal TIFFs into one would
    // give two.
    EXPECT_EQ(managedImages().size(), managedBefore + 3);
}

// Covers bytes that are no image, no bytes at all, and paths that are empty, mislabelled, absent
// or a folder. Each must fail before a record or a managed file stays behind.
TEST_F(StoreFilesTest, BadImageInputIsRefusedWithoutLeavingFiles) {
    const QStringList before = managedImages();
    EXPECT_FALSE(addImageData(QByteArrayLiteral("this is text, not a picture")));
    EXPECT_FALSE(addImageData(QByteArray()));
    // Starts like a real image but breaks off after 100 bytes, so recognising the beginning is not
    // enough to accept it.
    EXPECT_FALSE(addImageData(storefilestest::encodedPhoto(64, 64).left(100)));
    EXPECT_FALSE(addImageFile(writeFile("empty.png", QByteArray())));
    EXPECT_FALSE(addImageFile(writeFile("fake.png", QByteArrayLiteral("not really a png"))));
    EXPECT_FALSE(addImageFile(filePath("missing.png")));
    EXPECT_FALSE(addImageFile(dir.path()));  // a folder
    EXPECT_EQ(managedImages(), before);
    EXPECT_TRUE(store.queries.allRecords().isEmpty());
}

// Makes the database refuse the row after valid input has been accepted, to show how far the
// undoing goes: a file written for the capture must go, a file that belongs to the user must stay.
TEST_F(StoreFilesTest, AFailedInsertTakesBackOnlyTheFileItWrote) {
    const QString userFile = writeFile("mine.png", storefilestest::encodedPhoto(20, 20, "png"));
    {
        auto db = store.container->openConnection();
        // A trigger that is not TEMP is part of the database schema, so it also stops inserts made
        // through the store's other connections. ABORT undoes the failing statement and reports a
        // constraint error.
        db->exec("CREATE TRIGGER refuse BEFORE INSERT ON ClipRecord BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    const QStringList before = managedImages();
    EXPECT_FALSE(addImageData(storefilestest::encodedPhoto(20, 20, "png")));
    EXPECT_EQ(managedImages(), before);
    // This capture only refers to the user's file. Clean-up that deleted whatever path the failed
    // record held would destroy mine.png.
    EXPECT_FALSE(addImageFile(userFile));
    EXPECT_TRUE(QFile::exists(userFile));
    EXPECT_FALSE(addFiles({userFile}));
    EXPECT_TRUE(store.queries.allRecords().isEmpty());
}

TEST_F(StoreFilesTest, AnImageFileThatCannotBeDecodedIsStillKeptAsAFile) {
    // The capture offers an image file to addImage first and, when no image
    // comes of it, keeps it as a files clip.
    const QByteArray broken = QByteArrayLiteral("\x89PNG\r\n\x1a\n truncated");
    // The 8-byte PNG signature is intact and only text follows, so the file looks like a PNG by
    // name and by first bytes yet has no picture to decode.
    const QString path = writeFile("broken.png", broken);
    EXPECT_FALSE(addImageFile(path));
    const auto id = addFiles({path});
    ASSERT_TRUE(id);
    ASSERT_TRUE(waitForSizes(*id));
    const ClipRecord record = store.record(*id);
    EXPECT_EQ(record.type, ClipRecordType::files);
    ASSERT_EQ(record.files->size(), 1);
    EXPECT_EQ(pelutest::fileAt(record, 0).path, path);
    // The measured size is that of the file on disk: 8 signature bytes and 10 of text make 18.
    EXPECT_EQ(pelutest::fileAt(record, 0).size, broken.size());
}

TEST_F(StoreFilesTest, AnImageFileIsReferredToWhereItLies) {
    const QByteArray png = storefilestest::encodedPhoto(40, 30, "png");
    const QStringList before = managedImages();
    // Every case holds the same PNG bytes, so a differing format can come only from the name:
    // photo.jpg is recorded as jpg, an unknown suffix gives no format, and letter case does not
    // matter. The name with %41, a bare % and # must come back as written, not decoded as a URL
    // would be.
    const struct {
        const char* name;
        std::optional<ImageFormat> format;
    } cases[] = {
        {"plain.png", ImageFormat::png},
        {"CAPITALS.PNG", ImageFormat::png},
        {"a%41 50% C#.png", ImageFormat::png},
        {"photo.jpg", ImageFormat::jpg},
        {"no-format.dat", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString path = writeFile(QString::fromUtf8(c.name), png);
        const auto id = addImageFile(path);
        ASSERT_TRUE(id) << c.name;
        const ClipRecord record = store.record(*id);
        EXPECT_EQ(record.imageFilePath, path) << c.name;
        EXPECT_EQ(record.imageFormat, c.format) << c.name;
        EXPECT_EQ(record.imageWidth, 40);
        // A 40x30 picture already fits the thumbnail bounds and is not enlarged.
        EXPECT_EQ(QImage::fromData(*record.imageThumbnail).size(), QSize(40, 30));
    }
    // Through a link: the stored path is the file's own.
    ASSERT_EQ(::symlink(QFile::encodeName(filePath("plain.png")).constData(),
                        QFile::encodeName(filePath("alias.png")).constData()),
              0);
    const auto linked = addImageFile(filePath("alias.png"));
    ASSERT_TRUE(linked);
    // The link is resolved before the path is stored, so the clip does not depend on alias.png
    // staying in place.
    EXPECT_EQ(store.record(*linked).imageFilePath, filePath("plain.png"));
    EXPECT_EQ(managedImages(), before);
}

// Width and height in the record describe the pixels as stored, while the thumbnail is turned for
// viewing. Upright the picture is 3000x4000, so a height of 328 gives a width of 328 * 3000 / 4000
// = 246.
TEST_F(StoreFilesTest, ASidewaysPhotoKeepsItsStoredSizeAndGetsAnUprightThumbnail) {
    const auto id = addImageData(storefilestest::jpegTurnedAQuarter(4000, 3000));
    ASSERT_TRUE(id);
    const ClipRecord record = store.record(*id);
    EXPECT_EQ(record.imageWidth, 4000);
    EXPECT_EQ(record.imageHeight, 3000);
    EXPECT_EQ(QImage::fromData(*record.imageThumbnail).size(), QSize(246, 328));
}

TEST_F(StoreFilesTest, TransparentImagesKeepAPngThumbnail) {
    QImage image(50, 50, QImage::Format_ARGB32);
    // QImage leaves new pixels uninitialised; filling them makes every pixel opaque, so the single
    // one set next is the sole source of transparency.
    image.fill(Qt::white);
    image.setPixelColor(3, 3, QColor(0, 0, 0, 100));
    const auto id = addImageData(storefilestest::encoded(image, "png"));
    ASSERT_TRUE(id);
    const ClipRecord record = store.record(*id);
    // One translucent pixel in 2500 is enough to need a thumbnail format that carries alpha.
    EXPECT_TRUE(record.imageThumbnail->startsWith("\x89PNG"));
    EXPECT_EQ(record.imageFormat, ImageFormat::png);
}

TEST_F(StoreFilesTest, FileNamesSurviveCaptureAndMeasuring) {
    // Names that change if a path is ever treated as a URL: a%41 would become aA, # would cut the
    // name off, and a%2520b would show one decoding as a%20b and two as a space.
    const QStringList names = {"C#.txt", "50%.txt", "a%41.txt", "a%2520b.txt", "space name.txt", "日本.txt"};
    QStringList paths;
    // The length counts UTF-16 units, so 日本.txt has 6 and gets 60 bytes. The same formula gives
    // the expected size below.
    for (const QString& name : names) paths.append(writeFile(name, QByteArray(name.size() * 10, 'x')));
    const auto id = addFiles(paths);
    ASSERT_TRUE(id);
    ASSERT_TRUE(waitForSizes(*id));
    const ClipRecord record = store.record(*id);
    EXPECT_EQ(record.type, ClipRecordType::files);
    ASSERT_EQ(record.files->size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(pelutest::fileAt(record, i).path, paths.at(i));
        EXPECT_EQ(pelutest::fileAt(record, i).size, names.at(i).size() * 10) << names.at(i).toStdString();
        EXPECT_FALSE(pelutest::fileAt(record, i).isDirectory);
    }
}

TEST_F(StoreFilesTest, FoldersMissingFilesAndEmptyLists) {
    writeFile("folder/a.bin", QByteArray(300, 'a'));
    // A hidden folder inside the captured one counts too: 300 + 45 = 345.
    writeFile("folder/.hidden/b.bin", QByteArray(45, 'b'));
    const auto folder = addFiles({filePath("folder")});
    ASSERT_TRUE(folder);
    ASSERT_TRUE(waitForSizes(*folder));
    ClipRecord record = store.record(*folder);
    EXPECT_EQ(record.type, ClipRecordType::files);
    EXPECT_TRUE(pelutest::fileAt(record, 0).isDirectory);
    EXPECT_EQ(pelutest::fileAt(record, 0).size, 345);

    // A missing file keeps size 0; nothing changed, so the revision stays.
    const auto missing = addFiles({filePath("gone.txt")});
    ASSERT_TRUE(missing);
    const auto empty = addFiles({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(store.record(*empty).type, ClipRecordType::files);
    // Accepts a record without a list as well as one with an empty list.
    EXPECT_TRUE(store.record(*empty).files.value_or(QList<FileRecord>()).isEmpty());
    // Jobs of one capture finish in order behind the worker; give them time.
    const auto later = addFiles({writeFile("later.txt", "12345")});
    ASSERT_TRUE(waitForSizes(*later));
    // Read only after the later capture has its sizes, because size 0 and revision 0 would look
    // the same if the job for the missing file had not run yet.
    record = store.record(*missing);
    EXPECT_EQ(pelutest::fileAt(record, 0).size, 0);
    EXPECT_FALSE(pelutest::fileAt(record, 0).isDirectory);
    EXPECT_EQ(record.renderRevisionValue(), 0);
}

// Measuring must come to an end on links that lead back to themselves, and must still count a
// folder of 10000 files in full.
TEST_F(StoreFilesTest, LinkLoopsAndLargeFoldersAreMeasuredWithinTheLimits) {
    const QString big = filePath("big");
    QDir().mkpath(big);
    for (int i = 0; i < 10000; ++i) {
        QFile file(big + QStringLiteral("/f%1").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc");
    }
    ::symlink(QFile::encodeName(big).constData(), QFile::encodeName(big + "/self").constData());
    ::symlink(QFile::encodeName(filePath("loopB")).constData(), QFile::encodeName(filePath("loopA")).constData());
    ::symlink(QFile::encodeName(filePath("loopA")).constData(), QFile::encodeName(filePath("loopB")).constData());

    const auto id = addFiles({big, filePath("loopA")});
    ASSERT_TRUE(id);
    ASSERT_TRUE(waitForSizes(*id));
    const ClipRecord record = store.record(*id);
    // 10000 files of 3 bytes each; following the link named self back into the folder would add to
    // this sum.
    EXPECT_EQ(pelutest::fileAt(record, 0).size, 30000);
    // loopA and loopB point at each other, so there is no file at the end to take a size from.
    EXPECT_EQ(pelutest::fileAt(record, 1).size, 0);
    // A permit still held after measuring would bring this below 4 and leave less room for later
    // jobs.
    EXPECT_EQ(ClipRecordStorageService::backgroundFileWorkLimiter().availablePermits(), 4);
}


// An image whose file cannot be written is not stored as a clip without its
// file; the user is told once, and told again only after a write succeeded.
TEST_F(StoreFilesTest, AnImageWhoseFileCannotBeWrittenIsNotStoredAndTheUserIsToldOnce) {
    // Nothing left over from earlier tests: no notice on its way, nothing failing.
    QCoreApplication::processEvents();
    TrayNotices::shared().reportWriteSuccess(TrayNotices::WriteTarget::store);
    TrayNotices::shared().reportWriteSuccess(TrayNotices::WriteTarget::file);
    // Created after the resets above, so its count starts with the failures this test causes.
    QSignalSpy notices(&TrayNotices::shared(), &TrayNotices::notice);
    const QString folder = ImageFileStorage::shared().storageDirectory();
    const QString aside = folder + QStringLiteral(".aside");
    // Moving the folder aside keeps the images already in it. Each call needs a restoreFolder
    // before the next one, since the rename cannot succeed while the aside name is taken.
    const auto blockFolder = [&] {
        ASSERT_TRUE(QDir().rename(folder, aside));
        QFile blocker(folder);  // a file where the folder was: nothing can be written in it
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    };
    const auto restoreFolder = [&] {
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir().rename(aside, folder));
    };
    const QByteArray png = storefilestest::encodedPhoto(20, 20, "png");

    blockFolder();
    EXPECT_FALSE(addImageData(png));
    EXPECT_FALSE(addImageData(png));
    // Put back before anything is checked, so a failing ASSERT below does not leave later tests
    // without an image folder.
    restoreFolder();
    EXPECT_TRUE(store.queries.allRecords().isEmpty());
    ASSERT_TRUE(pelutest::waitUntil([&] { return notices.count() == 1; }));
    EXPECT_EQ(notices[0][0].toString(), L10n::shared().text(QStringLiteral("notice.write_failed_title")));

    // This success ends the first run of failures, which is why the next failure is announced
    // again.
    ASSERT_TRUE(addImageData(png));
    blockFolder();
    EXPECT_FALSE(addImageData(png));
    restoreFolder();
    ASSERT_TRUE(pelutest::waitUntil([&] { return notices.count() == 2; }));
    // Of the four captures so far only the one made with the folder in place left a record.
    EXPECT_EQ(store.queries.allRecords().size(), 1);
    ASSERT_TRUE(addImageData(png));  // leaves nothing failing for the tests after this one
}

TEST(StoreWriteFailures, CausesAreToldByName) {
    using Failure = TrayNotices::WriteFailure;
    // ENOTDIR is what POSIX reports for a path that leads through a regular file, as with the
    // blocked folder above; it has no cause of its own and falls under other.
    const QList<std::pair<int, Failure>> errors = {
        {ENOSPC, Failure::diskFull}, {EDQUOT, Failure::diskFull},   {EROFS, Failure::readOnly},
        {EACCES, Failure::noPermission}, {EPERM, Failure::noPermission}, {ENOTDIR, Failure::other}};
    for (const auto& [error, cause] : errors) {
        EXPECT_EQ(TrayNotices::writeFailureFromErrno(error), cause) << error;
        // The wording is taken from the running system rather than fixed here, so the text lookup
        // is tested against the messages it would really meet.
        const QString text = QStringLiteral("Could not write: ") + QString::fromLocal8Bit(std::strerror(error));
        EXPECT_EQ(TrayNotices::writeFailureFromErrorText(text), cause) << error;
    }
    // SQLite's extended codes carry the primary code in their low byte: SQLITE_READONLY_DIRECTORY
    // is 1544, and 1544 & 0xff is 8, SQLITE_READONLY. Both forms must lead to the same cause.
    const QList<std::pair<int, Failure>> codes = {{SQLITE_FULL, Failure::diskFull},
                                                  {SQLITE_READONLY, Failure::readOnly},
                                                  {SQLITE_READONLY_DIRECTORY, Failure::readOnly},
                                                  {SQLITE_PERM, Failure::noPermission},
                                                  {SQLITE_IOERR_WRITE, Failure::other}};
    for (const auto& [code, cause] : codes) EXPECT_EQ(TrayNotices::writeFailureFromStoreCode(code), cause) << code;
    // Data the store refuses is no write failure to tell the user about.
    EXPECT_TRUE(TrayNotices::isWriteFailureCode(SQLITE_FULL));
    EXPECT_TRUE(TrayNotices::isWriteFailureCode(SQLITE_IOERR_WRITE));
    // This is the code a trigger's RAISE(ABORT) produces, as in the failed insert test above.
    EXPECT_FALSE(TrayNotices::isWriteFailureCode(SQLITE_CONSTRAINT_TRIGGER));
    EXPECT_NE(TrayNotices::writeFailureMessage(Failure::diskFull, {}),
              TrayNotices::writeFailureMessage(Failure::readOnly, {}));
    // With no known cause to name, the message has to carry the detail text it was given.
    EXPECT_TRUE(TrayNotices::writeFailureMessage(Failure::other, QStringLiteral("I/O error")).contains(QStringLiteral("I/O error")));
}

}  // namespace
