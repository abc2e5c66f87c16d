// What the desktop puts in the way of the icon theme: settings files, theme
// indexes and icons that are FIFOs or devices, theme names that are not
// folder names or are megabytes long, endless Inherits lines and bursts of
// changes. Each is refused with a log line, without waiting on the file, and
// icons are drawn from the theme that remains.
#include "Base/BoundedFileRead.h"
#include "PermissionFlow/FlowApplications.h"
#include "Platform/IconTheme/DesktopIconTheme.h"
#include "Platform/IconTheme/GtkSettingsFile.h"
#include "Platform/IconTheme/InMemoryDesktopIconTheme.h"
#include "Platform/Workspace/DesktopEntryIndex.h"
#include "Utils/Images/AppIconProvider.h"
#include "Utils/Images/IconThemeFollower.h"
#include "support/IconThemeFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using pelutest::FifoRelease;
using pelutest::makeFifo;

namespace {

const QColor red(200, 0, 0);
const QColor blue(0, 0, 200);

QString icons() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icons"); }
QString configHome() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }

bool linkTo(const QString& target, const QString& link) {
    QDir().mkpath(QFileInfo(link).absolutePath());
    return QFile::link(target, link);
}

bool writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

InMemoryDesktopIconTheme* daemon() { return dynamic_cast<InMemoryDesktopIconTheme*>(&DesktopIconTheme::shared()); }

// Names `theme` as the settings daemon does, once the theme in use is
// another, and waits until the name told and the theme followed are these.
bool daemonNames(const QString& theme, const QString& told, const QString& followed) {
    IconThemeFollower::start();
    daemon()->setSettingsDaemonTheme(theme);
    return pelutest::waitUntil([&] {
        return DesktopIconTheme::shared().name() == told && IconThemeFollower::shared().themeName() == followed;
    });
}

}  // namespace

TEST(BoundedFileRead, ReadsOnlyRegularFilesAndNoMoreThanTheBound) {
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("fifo"));
    ASSERT_TRUE(makeFifo(fifo));
    ASSERT_TRUE(linkTo(QStringLiteral("/dev/zero"), folder.filePath(QStringLiteral("zero"))));
    ASSERT_TRUE(linkTo(fifo, folder.filePath(QStringLiteral("to-fifo"))));
    ASSERT_TRUE(linkTo(folder.filePath(QStringLiteral("gone")), folder.filePath(QStringLiteral("dangling"))));
    ASSERT_TRUE(writeText(folder.filePath(QStringLiteral("ten")), "0123456789"));
    ASSERT_TRUE(writeText(folder.filePath(QStringLiteral("eleven")), "0123456789A"));
    ASSERT_TRUE(writeText(folder.filePath(QStringLiteral("empty")), ""));
    using Outcome = BoundedFileRead::Outcome;
    struct Case {
        const char* name;
        Outcome outcome;
        QByteArray bytes;
        qint64 mostRead;
    };
    const Case cases[] = {
        {"ten", Outcome::read, "0123456789", 10},      {"eleven", Outcome::tooLarge, {}, 11},
        {"empty", Outcome::read, {}, 0},               {"fifo", Outcome::notRegular, {}, 0},
        {"to-fifo", Outcome::notRegular, {}, 0},       {"zero", Outcome::notRegular, {}, 0},
        {"dangling", Outcome::missing, {}, 0},         {"missing", Outcome::missing, {}, 0},
        {".", Outcome::notRegular, {}, 0},
    };
    FifoRelease release({fifo});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoundedFileRead::Result result = BoundedFileRead::read(folder.filePath(QLatin1String(c.name)), 10);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.bytes, c.bytes);
        EXPECT_LE(result.bytesRead, c.mostRead);
    }
    EXPECT_FALSE(release.finish()) << "a read waited for the FIFO's writer";
}

// A settings.ini that is a FIFO is passed over without waiting for a writer:
// the next settings file decides.
TEST(DesktopIconTheme, ASettingsFileThatIsAFifoIsPassedOverAtOnce) {
    const QString gtk3 = configHome() + QStringLiteral("/gtk-3.0/settings.ini");
    ASSERT_TRUE(makeFifo(gtk3));
    ASSERT_TRUE(writeText(configHome() + QStringLiteral("/gtk-4.0/settings.ini"),
                          "[Settings]\ngtk-icon-theme-name=PeluBlue\n"));
    FifoRelease release({gtk3});
    const QString name = GtkSettingsFile::iconThemeName();
    EXPECT_FALSE(release.finish()) << "reading the settings waited for the FIFO's writer";
    EXPECT_EQ(name, QStringLiteral("PeluBlue"));
    QDir(configHome() + QStringLiteral("/gtk-3.0")).removeRecursively();
    QDir(configHome() + QStringLiteral("/gtk-4.0")).removeRecursively();
}

// Runs `read` with room for 256 MB more than the process holds now, and ends
// the process: 0 when `read` says it read nothing it should not have.
[[noreturn]] void exitAfterBoundedRead(const std::function<bool()>& read) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf("VmData:") + 7;
    const QByteArray kilobytes = text.mid(at, text.indexOf('\n', at) - at).trimmed().split(' ').value(0);
    const rlim_t held = rlim_t(kilobytes.toLongLong()) * 1024;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = held + (rlim_t(256) << 20);
    setrlimit(RLIMIT_DATA, &limit);
    const bool passed = read();
    pelutest::removeUserFolders();
    _exit(passed ? 0 : 4);
}

// Files linked to /dev/zero report a size of 0 and never end: they are not
// read at all. Each runs in a process of its own whose memory is bounded,
// where reading one to the end runs out.
TEST(DesktopIconThemeDeathTest, FilesLinkedToADeviceAreNotRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir applications;
    pelutest::writeDesktopEntry(applications.path(), QStringLiteral("pelu-plain"), QStringLiteral("Plain"),
                                QStringLiteral("pelu-plain"));
    const QString settings = configHome() + QStringLiteral("/gtk-3.0/settings.ini");
    struct Case {
        const char* what;
        QString link;
        std::function<bool()> read;
    };
    const Case cases[] = {
        {"GTK's settings.ini", settings, [] { return GtkSettingsFile::iconThemeName().isEmpty(); }},
        {"a desktop entry", applications.filePath(QStringLiteral("pelu-zero.desktop")),
         [&] {
             const QList<DesktopEntryIndex::Entry> entries = DesktopEntryIndex({applications.path()}).entries();
             return entries.size() == 1 && entries.first().id == QLatin1String("pelu-plain");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(linkTo(QStringLiteral("/dev/zero"), c.link));
        EXPECT_EXIT(exitAfterBoundedRead(c.read), ::testing::ExitedWithCode(0), "");
        QFile::remove(c.link);
    }
    QDir(configHome() + QStringLiteral("/gtk-3.0")).removeRecursively();
}

// Names that cannot be a theme's folder, or that are far longer than any
// theme's, are refused wherever they come from; the next source decides.
TEST(DesktopIconTheme, NamesThatAreNotAThemesFolderAreRefused) {
    ASSERT_NE(daemon(), nullptr);
    pelutest::writeIconTheme(icons(), QStringLiteral("PeluBlue"), QString(), {{QStringLiteral("pelu-named"), blue}});
    struct Case {
        const char* what;
        QString name;
    };
    const Case cases[] = {
        {"climbs out with ../", QStringLiteral("../icons/PeluBlue")},
        {"climbs out further", QStringLiteral("PeluBlue/../../icons/PeluBlue")},
        {"an absolute path", icons() + QStringLiteral("/PeluBlue")},
        {"the parent folder", QStringLiteral("..")},
        {"a control character", QStringLiteral("Pelu\nBlue")},
        {"300 bytes", QString(300, u'a')},
        {"10 MB", QString(10 * 1024 * 1024, u'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(daemonNames(QStringLiteral("PeluBlue"), QStringLiteral("PeluBlue"), QStringLiteral("PeluBlue")));
        EXPECT_TRUE(daemonNames(c.name, QStringLiteral("Adwaita"), QStringLiteral("Adwaita")))
            << DesktopIconTheme::shared().name().size() << " " << qPrintable(IconThemeFollower::shared().themeName());
    }
    // The same from GTK's settings file.
    ASSERT_TRUE(writeText(configHome() + QStringLiteral("/gtk-3.0/settings.ini"),
                          "[Settings]\ngtk-icon-theme-name=../icons/PeluBlue\n"));
    EXPECT_EQ(GtkSettingsFile::iconThemeName(), QStringLiteral("../icons/PeluBlue"));
    ASSERT_TRUE(daemonNames(QStringLiteral("PeluBlue"), QStringLiteral("PeluBlue"), QStringLiteral("PeluBlue")));
    EXPECT_TRUE(daemonNames(QString(), QStringLiteral("Adwaita"), QStringLiteral("Adwaita")));
    QDir(configHome() + QStringLiteral("/gtk-3.0")).removeRecursively();
    QDir(icons() + QStringLiteral("/PeluBlue")).removeRecursively();
}

// Installed themes that would stall or flood the icon loader are refused as
// a whole, and the icons are drawn from Adwaita.
TEST(DesktopIconTheme, ThemesThatWouldStallTheLoaderAreRefused) {
    ASSERT_NE(daemon(), nullptr);
    pelutest::writeIconTheme(icons(), QStringLiteral("PeluBlue"), QString(), {{QStringLiteral("pelu-named"), blue}});
    QStringList many;
    for (int i = 0; i < 10000; ++i) {
        many.append(QStringLiteral("PeluParent%1").arg(i));
    }
    pelutest::writeIconTheme(icons(), QStringLiteral("PeluManyParents"), many.join(u','), {});
    // A chain of 40 themes, each inheriting the next.
    for (int i = 0; i < 40; ++i) {
        pelutest::writeIconTheme(icons(), QStringLiteral("PeluDeep%1").arg(i),
                                 i < 39 ? QStringLiteral("PeluDeep%1").arg(i + 1) : QString(), {});
    }
    // A real theme's few parents are followed.
    pelutest::writeIconTheme(icons(), QStringLiteral("PeluFewParents"),
                             QStringLiteral("PeluNotInstalled,PeluRedBase,Adwaita"), {});
    pelutest::writeIconTheme(icons(), QStringLiteral("PeluRedBase"), QString(), {{QStringLiteral("pelu-named"), red}});
    QStringList fifos;
    for (const char* theme : {"PeluFifoIndex", "PeluFifoCache", "PeluZeroIndex", "PeluFifoParent"}) {
        pelutest::writeIconTheme(icons(), QLatin1String(theme), QString(), {});
    }
    const QString fifoIndex = icons() + QStringLiteral("/PeluFifoIndex/index.theme");
    QFile::remove(fifoIndex);
    ASSERT_TRUE(makeFifo(fifoIndex));
    const QString fifoCache = icons() + QStringLiteral("/PeluFifoCache/icon-theme.cache");
    ASSERT_TRUE(makeFifo(fifoCache));
    QFile::remove(icons() + QStringLiteral("/PeluZeroIndex/index.theme"));
    ASSERT_TRUE(linkTo(QStringLiteral("/dev/zero"), icons() + QStringLiteral("/PeluZeroIndex/index.theme")));
    pelutest::writeIconTheme(icons(), QStringLiteral("PeluFifoParent"), QStringLiteral("PeluFifoIndex"), {});
    fifos << fifoIndex << fifoCache;

    struct Case {
        const char* what;
        QString theme;
        QString followed;
        QColor colour;  // of pelu-named; invalid: none
    };
    const Case cases[] = {
        {"10,000 names in Inherits", QStringLiteral("PeluManyParents"), QStringLiteral("Adwaita"), {}},
        {"a chain of 40 themes", QStringLiteral("PeluDeep0"), QStringLiteral("Adwaita"), {}},
        {"an index that is a FIFO", QStringLiteral("PeluFifoIndex"), QStringLiteral("Adwaita"), {}},
        {"a parent whose index is a FIFO", QStringLiteral("PeluFifoParent"), QStringLiteral("Adwaita"), {}},
        {"an icon cache that is a FIFO", QStringLiteral("PeluFifoCache"), QStringLiteral("Adwaita"), {}},
        {"an index linked to /dev/zero", QStringLiteral("PeluZeroIndex"), QStringLiteral("Adwaita"), {}},
        {"a few parents", QStringLiteral("PeluFewParents"), QStringLiteral("PeluFewParents"), red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(daemonNames(QStringLiteral("PeluBlue"), QStringLiteral("PeluBlue"), QStringLiteral("PeluBlue")));
        if (!daemonNames(c.theme, c.theme, c.followed)) {
            // No icon is looked up in a theme that was not refused: that could take minutes.
            ADD_FAILURE() << "the theme followed is " << qPrintable(IconThemeFollower::shared().themeName());
            continue;
        }
        FifoRelease release(fifos);
        const QImage icon = AppIconProvider::entryIconImage(QStringLiteral("pelu-named"));
        EXPECT_FALSE(release.finish()) << "the icon lookup waited for a FIFO's writer";
        EXPECT_EQ(pelutest::middleColour(icon).name(), c.colour.isValid() ? c.colour.name() : QColor().name());
    }
    EXPECT_TRUE(daemonNames(QString(), QStringLiteral("Adwaita"), QStringLiteral("Adwaita")));
    for (const QString& theme : QDir(icons()).entryList({QStringLiteral("Pelu*")}, QDir::Dirs)) {
        QDir(icons() + u'/' + theme).removeRecursively();
    }
}

// An icon file that is a FIFO is never opened: the lookup answers no image
// (cards show the fallback icon) at once, and the theme's other icons are
// drawn.
TEST(DesktopIconTheme, AnIconFileThatIsAFifoGivesNoImage) {
    ASSERT_NE(daemon(), nullptr);
    pelutest::writeIconTheme(icons(), QStringLiteral("PeluFifoIcons"), QString(),
                             {{QStringLiteral("pelu-drawn"), blue}});
    const QString apps = icons() + QStringLiteral("/PeluFifoIcons/48x48/apps/");
    QTemporaryDir elsewhere;
    const QStringList fifos{apps + QStringLiteral("pelu-fifo.png"), apps + QStringLiteral("pelu-fifo-svg.svg"),
                            elsewhere.filePath(QStringLiteral("fifo.png"))};
    for (const QString& fifo : fifos) {
        ASSERT_TRUE(makeFifo(fifo));
    }
    ASSERT_TRUE(linkTo(QStringLiteral("/dev/zero"), elsewhere.filePath(QStringLiteral("zero.png"))));
    ASSERT_TRUE(daemonNames(QStringLiteral("PeluFifoIcons"), QStringLiteral("PeluFifoIcons"),
                            QStringLiteral("PeluFifoIcons")));
    struct Case {
        const char* what;
        QString icon;
        QColor colour;  // invalid: no image
    };
    const Case cases[] = {
        {"a PNG of the theme that is a FIFO", QStringLiteral("pelu-fifo"), {}},
        {"an SVG of the theme that is a FIFO", QStringLiteral("pelu-fifo-svg"), {}},
        {"a FIFO found by a shorter name", QStringLiteral("pelu-fifo-symbolic"), {}},
        {"an absolute path to a FIFO", elsewhere.filePath(QStringLiteral("fifo.png")), {}},
        {"an absolute path linked to /dev/zero", elsewhere.filePath(QStringLiteral("zero.png")), {}},
        {"an icon of the theme beside them", QStringLiteral("pelu-drawn"), blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FifoRelease release(fifos);
        const QImage icon = AppIconProvider::entryIconImage(c.icon);
        EXPECT_FALSE(release.finish()) << "the icon lookup waited for a FIFO's writer";
        EXPECT_EQ(pelutest::middleColour(icon).name(), c.colour.isValid() ? c.colour.name() : QColor().name());
    }
    EXPECT_TRUE(daemonNames(QString(), QStringLiteral("Adwaita"), QStringLiteral("Adwaita")));
    QDir(icons() + QStringLiteral("/PeluFifoIcons")).removeRecursively();
}

// A burst of a hundred changes is applied once it settles, not a hundred
// times: the first at once, then the last.
TEST(DesktopIconTheme, ABurstOfChangesIsAppliedOnce) {
    ASSERT_NE(daemon(), nullptr);
    pelutest::writeIconTheme(icons(), QStringLiteral("PeluBlue"), QString(), {});
    pelutest::writeIconTheme(icons(), QStringLiteral("PeluRedBase"), QString(), {});
    IconThemeFollower::start();
    QSignalSpy told(&DesktopIconTheme::shared(), &DesktopIconTheme::changed);
    const int generation = IconThemeFollower::shared().generation();
    for (int i = 0; i < 100; ++i) {
        daemon()->setSettingsDaemonTheme(i % 2 == 0 ? QStringLiteral("PeluBlue") : QStringLiteral("PeluRedBase"));
    }
    EXPECT_TRUE(pelutest::waitUntil([] { return IconThemeFollower::shared().themeName() == "PeluRedBase"; }));
    EXPECT_LE(told.count(), 2);
    EXPECT_LE(IconThemeFollower::shared().generation() - generation, 2);
    EXPECT_TRUE(daemonNames(QString(), QStringLiteral("Adwaita"), QStringLiteral("Adwaita")));
    for (const char* theme : {"PeluBlue", "PeluRedBase"}) {
        QDir(icons() + u'/' + QLatin1String(theme)).removeRecursively();
    }
}

// Desktop entries that are FIFOs, or links to one, are passed over without
// waiting: by the index of entries, and by the guide that shows an entry's
// name and icon.
TEST(DesktopEntryIndex, EntriesThatAreNotRegularFilesArePassedOver) {
    QTemporaryDir applications;
    pelutest::writeDesktopEntry(applications.path(), QStringLiteral("pelu-plain"), QStringLiteral("Plain"),
                                QStringLiteral("pelu-plain"));
    const QString fifo = applications.filePath(QStringLiteral("pelu-fifo.desktop"));
    ASSERT_TRUE(makeFifo(fifo));
    ASSERT_TRUE(linkTo(fifo, applications.filePath(QStringLiteral("pelu-to-fifo.desktop"))));
    DesktopEntryIndex index({applications.path()});
    FifoRelease release({fifo});
    const QList<DesktopEntryIndex::Entry> entries = index.entries();
    EXPECT_FALSE(release.finish()) << "reading the entries waited for a FIFO's writer";
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().id, QStringLiteral("pelu-plain"));

    FifoRelease guide({fifo});
    EXPECT_EQ(FlowApplications::displayName(QUrl::fromLocalFile(fifo)), QStringLiteral("pelu-fifo"));
    EXPECT_FALSE(guide.finish()) << "the guide waited for a FIFO's writer";
}
