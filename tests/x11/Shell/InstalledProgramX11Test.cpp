// `cmake --install` into a prefix of its own gives a Pelu that runs from
// there: the program, its modules where it finds them, nothing pointing back
// into the build tree, a desktop entry that names the installed program and
// the icon that entry names. The permission guide then offers that entry,
// found through the XDG data folders, with Pelu's name and icon.
#include "Platform/LoginItem/XdgAutostartLoginItem.h"
#include "Platform/Workspace/DesktopEntryFile.h"
#include "PermissionFlow/FlowApplications.h"
#include "Utils/Images/AppIconProvider.h"
#include "support/ExternalCommand.h"
#include "x11/Shell/PeluProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using shelltest::PeluProcess;

namespace {

constexpr char kAppId[] = "com.bramblewick.pelu";

// The build this test belongs to: its program, modules and install rules.
QString buildDir() { return QCoreApplication::applicationDirPath(); }

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString entryValue(const QString& path, const QString& key) {
    for (const DesktopEntryFile::Value& value : DesktopEntryFile::mainGroup(QString::fromUtf8(readAll(path)))) {
        if (value.key == key) {
            return value.value;
        }
    }
    return {};
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// One install for the whole suite: into a prefix whose path holds a space, as
// a home folder's may.
class InstalledProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new QTemporaryDir();
        prefix_ = root_->filePath(QStringLiteral("my programs/.local"));
        const pelutest::CommandResult install =
            pelutest::runCommand(QStringLiteral(PELU_CMAKE_COMMAND),
                                 {QStringLiteral("--install"), buildDir(), QStringLiteral("--prefix"), prefix_},
                                 std::chrono::seconds(120));
        installed_ = install.succeeded;
        installLog_ = install.output + install.errors;
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << installLog_.constData(); }

    static QString at(const QString& relative) { return prefix_ + QLatin1Char('/') + relative; }
    static QString program() { return at(QStringLiteral("bin/pelu")); }
    static QString entry() { return at(QStringLiteral("share/applications/%1.desktop").arg(QLatin1String(kAppId))); }

    static inline QTemporaryDir* root_ = nullptr;
    static inline QString prefix_;
    static inline bool installed_ = false;
    static inline QByteArray installLog_;
};

}  // namespace

TEST_F(InstalledProgram, TheEntryNamesTheInstalledProgramAndItsIconAndValidates) {
    const QFileInfo programInfo(program());
    EXPECT_TRUE(programInfo.isFile() && programInfo.isExecutable()) << qPrintable(program());

    ASSERT_TRUE(QFileInfo::exists(entry())) << installLog_.constData();
    const pelutest::CommandResult validate =
        pelutest::runCommand(QStringLiteral("desktop-file-validate"), {entry()});
    EXPECT_TRUE(validate.succeeded) << validate.output.constData() << validate.errors.constData();
    EXPECT_EQ(validate.output + validate.errors, QByteArray()) << "no warning or hint either";

    EXPECT_EQ(entryValue(entry(), QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entryValue(entry(), QStringLiteral("Name")), QStringLiteral("Pelu"));
    EXPECT_FALSE(entryValue(entry(), QStringLiteral("Comment")).isEmpty());
    EXPECT_FALSE(entryValue(entry(), QStringLiteral("Categories")).isEmpty());
    // The whole path of the installed program, quoted for the space in it.
    EXPECT_EQ(entryValue(entry(), QStringLiteral("Exec")), XdgAutostartLoginItem::quoteExecArgument(program()));
    EXPECT_EQ(entryValue(entry(), QStringLiteral("Icon")), QLatin1String(kAppId));

    // The icon is Pelu's own artwork, where an icon theme looks for that name.
    const QString icon = at(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(QLatin1String(kAppId)));
    EXPECT_EQ(readAll(icon), readAll(QStringLiteral(":/assets/AppIcon.svg")));
    EXPECT_FALSE(readAll(icon).isEmpty());
}

TEST_F(InstalledProgram, TheInstalledProgramRunsWithItsModulesAndNothingFromTheBuildTree) {
    // No run path, and no text naming the build tree, in what the program
    // and its modules ask the loader for.
    QStringList binaries{program()};
    for (const QString& name : {QStringLiteral("web"), QStringLiteral("media"), QStringLiteral("sound"),
                                QStringLiteral("net")}) {
        const QString module = at(QStringLiteral("lib/pelu/pelu_%1.so").arg(name));
        EXPECT_TRUE(QFileInfo::exists(module)) << qPrintable(module);
        EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("bin/pelu_%1.so").arg(name))));
        binaries.append(module);
    }
    for (const QString& binary : binaries) {
        const pelutest::CommandResult dynamic = pelutest::runCommand(QStringLiteral("readelf"), {"-d", binary});
        ASSERT_TRUE(dynamic.succeeded) << dynamic.errors.constData();
        EXPECT_FALSE(dynamic.output.contains("RPATH") || dynamic.output.contains("RUNPATH"))
            << qPrintable(binary) << "\n" << dynamic.output.constData();
        EXPECT_FALSE(dynamic.output.contains(buildDir().toUtf8())) << qPrintable(binary);
    }

    // It starts, watches the clipboard, and at a copy plays the copy sound
    // through the sound module it finds in the prefix.
    QTemporaryDir home;
    PeluProcess pelu;
    pelu.useProgram(program());
    pelu.useHome(home.path());
    ASSERT_TRUE(pelu.start(QString(), {QStringLiteral("--from-login-item")}));
    ASSERT_TRUE(pelu.waitForLog("剪贴板轮询已启动")) << pelu.log().constData();
    ASSERT_TRUE(pelutest::copyWithXclip("copied for the installed program"));
    ASSERT_TRUE(pelu.waitForLog("Sound module loaded")) << pelu.log().constData();
    EXPECT_TRUE(pelu.log().contains(QStringLiteral("Sound module loaded: %1").arg(at(QStringLiteral("lib/pelu/pelu_sound.so"))).toUtf8()))
        << pelu.log().constData();
    EXPECT_EQ(pelu.count("unavailable"), 0) << pelu.log().constData();
    pelu.stop();
    EXPECT_EQ(pelu.exitCode(), 0) << pelu.log().constData();
}

// "Open at Login" switched on while Pelu ran from a build folder that is gone
// since: the installed Pelu, started by hand, points the entry at itself.
TEST_F(InstalledProgram, AnAutostartEntryNamingAProgramThatIsGoneNamesTheInstalledOne) {
    QTemporaryDir home;
    const QString entryPath = home.filePath(QStringLiteral("config/autostart/%1.desktop").arg(QLatin1String(kAppId)));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entryPath).absolutePath()));
    {
        QFile entry(entryPath);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(XdgAutostartLoginItem::entryText(QStringLiteral("/nonexistent/build/pelu")).toUtf8());
    }
    PeluProcess pelu;
    pelu.useProgram(program());
    pelu.useHome(home.path());
    ASSERT_TRUE(pelu.start());
    ASSERT_TRUE(pelu.waitForLog("剪贴板轮询已启动")) << pelu.log().constData();
    const QByteArray expected =
        XdgAutostartLoginItem::entryText(QFileInfo(program()).canonicalFilePath()).toUtf8();
    EXPECT_TRUE(pelutest::waitUntil([&] { return readAll(entryPath) == expected; }))
        << readAll(entryPath).constData() << pelu.log().constData();
    EXPECT_TRUE(XdgAutostartLoginItem::isEntryEnabled(QString::fromUtf8(readAll(entryPath))));
    pelu.stop();
    EXPECT_EQ(pelu.exitCode(), 0) << pelu.log().constData();
}

TEST_F(InstalledProgram, TheGuideOffersTheInstalledEntryWithPelusNameAndIcon) {
    QTemporaryDir empty;
    struct Case {
        const char* name;
        QByteArray dataHome;
        QByteArray dataDirs;
    };
    const Case cases[] = {
        {"installed for one user (XDG_DATA_HOME)", at(QStringLiteral("share")).toUtf8(), "/usr/local/share:/usr/share"},
        {"installed for everyone (XDG_DATA_DIRS)", empty.path().toUtf8(),
         at(QStringLiteral("share")).toUtf8() + ":/usr/share"},
    };
    const QImage own = AppIconProvider::ownIcon();
    ASSERT_FALSE(own.isNull());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv home("XDG_DATA_HOME", c.dataHome);
        const ScopedEnv dirs("XDG_DATA_DIRS", c.dataDirs);
        const QUrl url = FlowApplications::ownApplicationURL();
        EXPECT_EQ(url, QUrl::fromLocalFile(entry()));
        EXPECT_EQ(FlowApplications::displayName(url), QStringLiteral("Pelu"));
        EXPECT_EQ(FlowApplications::displayName(url, QStringLiteral("de")), QStringLiteral("Pelu"));
        EXPECT_EQ(FlowApplications::icon(url, 40),
                  own.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    // A menu finds the entry's icon by its name in the hicolor theme.
    QIcon::setThemeSearchPaths({at(QStringLiteral("share/icons")), QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon themed = QIcon::fromTheme(entryValue(entry(), QStringLiteral("Icon")));
    ASSERT_FALSE(themed.isNull());
    EXPECT_FALSE(themed.pixmap(48, 48).isNull());
}
