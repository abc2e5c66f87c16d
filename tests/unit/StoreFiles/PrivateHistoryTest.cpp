// What Pelu keeps of the user is the user's alone: another local user can
// neither list nor read the history, its images and favicons, or the settings.
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Storage/Files/ImageFileStorage.h"
#include "Storage/Files/LinkFaviconFileStorage.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsStore.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"

#include "TestImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    // Looks at a link itself, not at its target. The mask drops the file type, so 0100600 becomes
    // 0600. A path that cannot be read gives 07777, which no check expects, so a missing file
    // fails instead of passing.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(07777);
}

// Sets the exact mode, since chmod is not subject to the umask. A failed assertion leaves this
// helper only, and the test goes on.
void setMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

void writeFileWithMode(const QString& path, const QByteArray& bytes, mode_t mode) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Comes after the writing, so that a file can be given a mode such as 0400 that allows no
    // writing.
    setMode(path, mode);
}

// Whether "nobody" reads the file; none where this test cannot switch users
// (it needs root and setpriv).
std::optional<bool> readableByAnotherUser(const QString& path) {
    // Callers skip their check on an empty answer, so an ordinary user's test run still covers the
    // modes themselves.
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        return std::nullopt;
    }
    // Runs cat as user and group 65534. Clearing the groups matters, because the process would
    // otherwise keep those of root and might read a file through one of them.
    const auto result = pelutest::runCommand(QStringLiteral("setpriv"),
                                             {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                              QStringLiteral("--clear-groups"), QStringLiteral("cat"), path});
    return result.succeeded;
}

// Under the usual umask, in a home that others may pass through, as most are.
class PrivateHistory : public ::testing::Test {
protected:
    void SetUp() override {
        // With this mask new folders would normally get 0755 and new files 0644, so the private
        // modes expected below have to come from the code under test. The mask belongs to the
        // whole process, hence the restoring in TearDown.
        oldMask_ = ::umask(022);
        // QTemporaryDir makes its folder for the owner alone. Left so, it would keep the other
        // user out by itself and hide a readable file inside.
        setMode(home.path(), 0755);
    }
    void TearDown() override { ::umask(oldMask_); }

    // Must stay declared before the two paths, which are built from it as the members are
    // initialised in order.
    QTemporaryDir home;
    QString support = home.filePath(QStringLiteral("data/com.bramblewick.pelu"));
    QString config = home.filePath(QStringLiteral("config/com.bramblewick.pelu"));

private:
    mode_t oldMask_ = 022;
};

TEST_F(PrivateHistory, AFreshSupportFolderAndTheSettingsAreTheUsersAlone) {
    auto container = createModelContainer(support, {});
    ASSERT_FALSE(container->isInMemory());
    auto clips = ClipRecordStorageService::create(container);
    // Waiting for the result makes sure that something has been written to the store before its
    // files are looked at.
    ASSERT_TRUE(clips->addText(ClipRecordSource::pelu(), QStringLiteral("password: correct horse"), false).result());
    const QUuid id = QUuid::createUuid();
    const auto image = ImageFileStorage(support + QStringLiteral("/PasteboardImages"))
                           .saveImageData(storefilestest::encodedPhoto(4, 4, "png"), id, QStringLiteral("png"));
    ASSERT_TRUE(image);
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const LinkFaviconFileStorage favicons(support + QStringLiteral("/LinkFavicons"), nullptr);
    const auto favicon = favicons.saveFavicon(icon, id);
    ASSERT_TRUE(favicon);
    SettingsStore settings(config + QStringLiteral("/settings.json"));
    settings.setRawValue(QStringLiteral("showCatCompanion"), true);

    const QString store = support + QStringLiteral("/Data/Pelu.store");
    ASSERT_TRUE(QFileInfo::exists(store + QStringLiteral("-wal")));  // the store is open
    // Folders need 0700, as their owner has to enter them; files need 0600. The -wal and -shm
    // files beside the store hold or index recent writes, so they must be as private as the store
    // itself.
    const std::pair<QString, mode_t> expected[] = {
        {support, 0700},
        {support + QStringLiteral("/Data"), 0700},
        {support + QStringLiteral("/PasteboardImages"), 0700},
        {support + QStringLiteral("/LinkFavicons"), 0700},
        {QFileInfo(*favicon).absolutePath(), 0700},
        {config, 0700},
        {store, 0600},
        {store + QStringLiteral("-wal"), 0600},
        {store + QStringLiteral("-shm"), 0600},
        {*image, 0600},
        {*favicon, 0600},
        {config + QStringLiteral("/settings.json"), 0600},
    };
    for (const auto& [path, mode] : expected) {
        EXPECT_EQ(modeOf(path), mode) << path.toStdString() << " is " << std::oct << modeOf(path);
    }
    // As another user: nothing of it can be read.
    for (const QString& path : {store, store + QStringLiteral("-wal"), *image, config + QStringLiteral("/settings.json")}) {
        // The modes are checked above in any case; this adds the proof by a real read where the
        // test can switch users.
        if (const auto readable = readableByAnotherUser(path)) {
            EXPECT_FALSE(*readable) << path.toStdString();
        }
    }
    // The recorded shortcuts beside the settings too.
    const QString shortcuts =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("com.bramblewick.pelu/shortcuts.ini"));
    // This storage picks its own place in the user's general configuration folder, not in the
    // temporary home, so its file and folder are checked on their own.
    ShortcutRegistry::settingsFileStorage().save(QStringLiteral("activateApp"), QStringLiteral("ctrl+shift+v"));
    EXPECT_EQ(modeOf(shortcuts), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(shortcuts).absolutePath()), mode_t(0700));
}

TEST_F(PrivateHistory, AnOlderSupportFolderIsTightenedAtStartAndNeverWidened) {
    // A support folder as a version that did not keep it private left it.
    {
        // The inner block lets go of the store at its end, so that opening it again below is a new
        // start over an existing folder.
        auto container = createModelContainer(support, {});
        auto clips = ClipRecordStorageService::create(container);
        ASSERT_TRUE(clips->addText(ClipRecordSource::pelu(), QStringLiteral("password: battery staple"), false).result());
    }
    const QString store = support + QStringLiteral("/Data/Pelu.store");
    const QString image = support + QStringLiteral("/PasteboardImages/A.png");
    const QString favicon = support + QStringLiteral("/LinkFavicons/B/favicon.png");
    const QString ownerOnly = support + QStringLiteral("/PasteboardImages/C.png");
    const QString sealedFolder = support + QStringLiteral("/LinkFavicons/D");
    // The modes are chosen so that keeping just the owner's bits gives the expected ones: 0644 and
    // 0664 become 0600, while 0400 stays. Setting a flat 0600 would widen the last.
    writeFileWithMode(image, "image", 0644);
    writeFileWithMode(favicon, "icon", 0664);
    writeFileWithMode(ownerOnly, "kept as it is", 0400);
    writeFileWithMode(sealedFolder + QStringLiteral("/favicon.png"), "icon", 0644);
    const QString outside = home.filePath(QStringLiteral("shared.txt"));
    writeFileWithMode(outside, "not Pelu's", 0644);
    // A link inside the folder to a file outside it: changing modes through it would alter a file
    // that is not part of the history.
    ASSERT_TRUE(QFile::link(outside, support + QStringLiteral("/link-to-shared")));
    // The folder above the support folder is opened too, or the other user could not get as far as
    // the store and the read below would fail for the wrong reason.
    for (const QString& folder : {home.filePath(QStringLiteral("data")), support, support + QStringLiteral("/Data"), support + QStringLiteral("/PasteboardImages"),
                                  support + QStringLiteral("/LinkFavicons"), support + QStringLiteral("/LinkFavicons/B")}) {
        setMode(folder, 0755);
    }
    // Set only after the file inside was written, as a folder without write permission takes no
    // new files from an ordinary user.
    setMode(sealedFolder, 0550);
    setMode(store, 0644);
    if (const auto readable = readableByAnotherUser(store)) {
        // Also shows that the switch of user works here, so that the refusal at the end means
        // something.
        ASSERT_TRUE(*readable);  // the fault as it was: another user read the history
    }

    // Opening the container is all that happens here; the tightening must be part of it, with no
    // clip service started.
    auto container = createModelContainer(support, {});
    ASSERT_FALSE(container->isInMemory());
    // Again the owner's bits alone: 0755 becomes 0700 and 0550 becomes 0500. The linked file
    // outside keeps its 0644.
    const std::pair<QString, mode_t> expected[] = {
        {support, 0700},
        {support + QStringLiteral("/Data"), 0700},
        {support + QStringLiteral("/PasteboardImages"), 0700},
        {support + QStringLiteral("/LinkFavicons"), 0700},
        {support + QStringLiteral("/LinkFavicons/B"), 0700},
        {sealedFolder, 0500},  // tightened, never widened
        {store, 0600},
        {image, 0600},
        {favicon, 0600},
        {ownerOnly, 0400},
        {outside, 0644},  // a link is never followed out of the folder
    };
    for (const auto& [path, mode] : expected) {
        EXPECT_EQ(modeOf(path), mode) << path.toStdString() << " is " << std::oct << modeOf(path);
    }
    if (const auto readable = readableByAnotherUser(store)) {
        EXPECT_FALSE(*readable);
    }
}

}  // namespace
