// Application icons drawn from the icon theme the desktop has chosen: named
// by the settings daemon, else by GTK's settings.ini, else Adwaita; followed
// when it changes.
#include "PermissionFlow/FlowApplications.h"
#include "Platform/IconTheme/InMemoryDesktopIconTheme.h"
#include "Platform/IconTheme/XSettingsData.h"
#include "Utils/Images/AppIconProvider.h"
#include "Utils/Images/FileIconProvider.h"
#include "Utils/Images/IconThemeFollower.h"
#include "Views/Cards/ClipCardSnapshotCache.h"
#include "Views/Cards/ClipCardView.h"
#include "Views/Grid/ClipGridView.h"
#include "support/IconThemeFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using pelutest::middleColour;
using pelutest::xsettingsData;

TEST(XSettingsData, FindsTheIconThemeAmongTheOtherSettings) {
    const QList<std::pair<QByteArray, QVariant>> settings = {
        {"Xft/DPI", 98304},
        {"Gtk/ColorScheme", QStringLiteral("fg_color:#000")},
        {"Net/IconThemeNameX", QStringLiteral("Wrong")},
        {"Gtk/Color", QColor(10, 20, 30)},
        {"Net/IconThemeName", QStringLiteral("Mint-Y-Blue")},
        {"Net/ThemeName", QStringLiteral("Wrong too")},
    };
    for (const bool mostSignificantFirst : {false, true}) {
        SCOPED_TRACE(mostSignificantFirst ? "most significant byte first" : "least significant byte first");
        const QByteArray data = xsettingsData(settings, mostSignificantFirst);
        EXPECT_EQ(XSettingsData::stringValue(data, "Net/IconThemeName"), QStringLiteral("Mint-Y-Blue"));
        EXPECT_EQ(XSettingsData::stringValue(data, "Xft/DPI"), std::nullopt);  // an integer
        EXPECT_EQ(XSettingsData::stringValue(data, "Net/CursorThemeName"), std::nullopt);
        // Cut short anywhere before the name's end: nothing, and no read past the end.
        const qsizetype end = data.indexOf("Mint-Y-Blue") + qsizetype(qstrlen("Mint-Y-Blue"));
        for (qsizetype size = 0; size < end; ++size) {
            EXPECT_EQ(XSettingsData::stringValue(data.left(size), "Net/IconThemeName"), std::nullopt) << size;
        }
    }
    EXPECT_EQ(XSettingsData::stringValue(xsettingsData({{"Net/IconThemeName", 3}}), "Net/IconThemeName"),
              std::nullopt);
    QByteArray unknownOrder = xsettingsData({{"Net/IconThemeName", QStringLiteral("A")}});
    unknownOrder[0] = 7;
    EXPECT_EQ(XSettingsData::stringValue(unknownOrder, "Net/IconThemeName"), std::nullopt);
    // A count larger than the settings held.
    QByteArray overCounted = xsettingsData({{"Gtk/A", 1}});
    overCounted[8] = char(0xff);
    EXPECT_EQ(XSettingsData::stringValue(overCounted, "Net/IconThemeName"), std::nullopt);
}

namespace {

const QColor themeRed(200, 0, 0);
const QColor themeBlue(0, 0, 200);
const QColor green(0, 160, 0);

QString dataHome() { return qEnvironmentVariable("XDG_DATA_HOME"); }
QString themeConfigHome() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }

// The Adwaita icon of that name as installed (48 pixels), premultiplied as
// icons come.
QImage installedAdwaitaIcon(const QString& name) {
    const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("icons/Adwaita/48x48/legacy/") + name + ".png");
    return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void writeGtkSettings(const QString& version, const QString& theme) {
    const QString folder = themeConfigHome() + QStringLiteral("/gtk-") + version;
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/settings.ini"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("[Settings]\ngtk-theme-name=Adwaita\ngtk-icon-theme-name = " + theme.toUtf8() + "\n");
}

// The desktop of these tests: the fake settings daemon, the fixture themes
// and the settings files; left as it was found.
class IconThemeDesktop {
public:
    IconThemeDesktop() {
        daemon_ = dynamic_cast<InMemoryDesktopIconTheme*>(&DesktopIconTheme::shared());
        const QString icons = dataHome() + QStringLiteral("/icons");
        pelutest::writeIconTheme(icons, QStringLiteral("PeluRed"), QStringLiteral("PeluRedBase"), {});
        pelutest::writeIconTheme(icons, QStringLiteral("PeluRedBase"), QString(),
                                 {{QStringLiteral("system-file-manager"), themeRed}});
        pelutest::writeIconTheme(icons, QStringLiteral("PeluBlue"), QString(),
                                 {{QStringLiteral("system-file-manager"), themeBlue}});
        // hicolor's own index is the installed one.
        QDir().mkpath(icons + QStringLiteral("/hicolor/48x48/apps"));
        QImage onlyInHicolor(48, 48, QImage::Format_ARGB32);
        onlyInHicolor.fill(green);
        onlyInHicolor.save(icons + QStringLiteral("/hicolor/48x48/apps/pelu-only-in-hicolor.png"));
    }
    ~IconThemeDesktop() {
        if (daemon_) {
            daemon_->setSettingsDaemonTheme(QString());
        }
        for (const char* folder : {"/gtk-3.0", "/gtk-4.0"}) {
            QDir(themeConfigHome() + QLatin1String(folder)).removeRecursively();
        }
        pelutest::waitUntil([] { return IconThemeFollower::shared().themeName() == QLatin1String("Adwaita"); });
        for (const char* theme : {"PeluRed", "PeluRedBase", "PeluBlue", "hicolor"}) {
            QDir(dataHome() + QStringLiteral("/icons/") + QLatin1String(theme)).removeRecursively();
        }
    }
    InMemoryDesktopIconTheme* daemon() const { return daemon_; }

private:
    InMemoryDesktopIconTheme* daemon_ = nullptr;
};

}  // namespace

// Caja names Icon=system-file-manager, which hicolor lacks: its icon is the
// one of the theme the desktop chose, through the theme's Inherits, with
// hicolor last; Adwaita's where nothing names a theme, or the theme named is
// not installed.
TEST(DesktopIconTheme, ApplicationIconsComeFromTheDesktopsChosenTheme) {
    IconThemeDesktop desktop;
    ASSERT_NE(desktop.daemon(), nullptr);
    QTemporaryDir applications;
    pelutest::writeDesktopEntry(applications.path(), QStringLiteral("caja"), QStringLiteral("Caja"),
                                QStringLiteral("system-file-manager"));
    const QUrl caja = QUrl::fromLocalFile(applications.filePath(QStringLiteral("caja.desktop")));
    const QImage adwaita = installedAdwaitaIcon(QStringLiteral("system-file-manager"));
    ASSERT_FALSE(adwaita.isNull()) << "the Adwaita icon theme is part of the install step";

    struct Case {
        const char* what;
        QString daemonTheme;
        QString gtk3Theme;
        QString gtk4Theme;
        QString expectedTheme;
        QColor expectedColour;  // invalid: Adwaita's own icon
    };
    const Case cases[] = {
        {"nothing names a theme", {}, {}, {}, QStringLiteral("Adwaita"), {}},
        {"GTK 3's settings.ini", {}, QStringLiteral("PeluBlue"), {}, QStringLiteral("PeluBlue"), themeBlue},
        {"GTK 4's settings.ini", {}, {}, QStringLiteral("PeluBlue"), QStringLiteral("PeluBlue"), themeBlue},
        {"the settings daemon before settings.ini, through Inherits", QStringLiteral("PeluRed"),
         QStringLiteral("PeluBlue"), {}, QStringLiteral("PeluRed"), themeRed},
        {"a theme not installed", QStringLiteral("NotInstalledHere"), {}, {}, QStringLiteral("Adwaita"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [version, theme] : {std::pair{QStringLiteral("3.0"), c.gtk3Theme},
                                             std::pair{QStringLiteral("4.0"), c.gtk4Theme}}) {
            if (theme.isEmpty()) {
                QFile::remove(themeConfigHome() + QStringLiteral("/gtk-") + version + QStringLiteral("/settings.ini"));
            } else {
                writeGtkSettings(version, theme);
            }
        }
        desktop.daemon()->setSettingsDaemonTheme(c.daemonTheme);
        // The settings files are followed through the event loop.
        EXPECT_TRUE(pelutest::waitUntil([&] { return IconThemeFollower::shared().themeName() == c.expectedTheme; }))
            << qPrintable(IconThemeFollower::shared().themeName());
        const QImage guide = FlowApplications::icon(caja, 48).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage entry = AppIconProvider::entryIconImage(QStringLiteral("system-file-manager"));
        if (c.expectedColour.isValid()) {
            EXPECT_EQ(middleColour(guide).name(), c.expectedColour.name());
            EXPECT_EQ(middleColour(entry).name(), c.expectedColour.name());
        } else {
            EXPECT_TRUE(guide == adwaita) << "the guide's icon is not Adwaita's";
            EXPECT_TRUE(entry.convertToFormat(QImage::Format_ARGB32_Premultiplied) == adwaita)
                << "the entry's icon is not Adwaita's";
        }
    }
    // hicolor comes last in every theme's chain.
    const QString onlyInHicolor = QStringLiteral("pelu-only-in-hicolor");
    EXPECT_EQ(middleColour(AppIconProvider::entryIconImage(onlyInHicolor)).name(), green.name());
    desktop.daemon()->setSettingsDaemonTheme(QStringLiteral("PeluRed"));
    EXPECT_EQ(middleColour(AppIconProvider::entryIconImage(onlyInHicolor)).name(), green.name());
}

// A change of theme drops the icons held (the application icons, their
// misses, the file icons and the card snapshots holding those), and a card
// configured again takes its icon anew.
TEST(DesktopIconTheme, AChangeOfThemeDropsTheIconsHeld) {
    IconThemeDesktop desktop;
    ASSERT_NE(desktop.daemon(), nullptr);
    const QString app = QStringLiteral("pelu-test-theme-change");
    QImage held(48, 48, QImage::Format_ARGB32);
    held.fill(themeRed);
    AppIconProvider::shared().cache().insert(app, held);
    AppIconProvider::shared().missingIconCache().insert(QStringLiteral("gone"), QDateTime::currentDateTimeUtc().addSecs(60));
    FileIconProvider::fileManagerIconCache().insert(QStringLiteral("/held.txt#24"), held);
    ClipGridView grid;
    ClipCardSnapshotCache::shared().cache().insert(QStringLiteral("held"), std::make_shared<ClipCardSnapshot>());

    ClipCardView card;
    auto snapshot = std::make_shared<ClipCardSnapshot>();
    snapshot->fingerprint.cacheKey = QStringLiteral("theme-change");
    snapshot->content = CardContentSnapshot{CardContentSnapshot::Text{QStringLiteral("words"), false}};
    snapshot->bottom = CardBottomSnapshot{app, QStringLiteral("Text"), QDateTime::currentDateTimeUtc(), std::nullopt};
    card.configure(snapshot, false);
    ASSERT_TRUE(card.footerView().icon() == held);

    desktop.daemon()->setSettingsDaemonTheme(QStringLiteral("PeluBlue"));
    // Told from the event loop, once changes just before have settled.
    EXPECT_TRUE(
        pelutest::waitUntil([] { return IconThemeFollower::shared().themeName() == QLatin1String("PeluBlue"); }));
    EXPECT_EQ(AppIconProvider::shared().cache().count(), 0);
    EXPECT_EQ(AppIconProvider::shared().missingIconCache().count(), 0);
    EXPECT_EQ(FileIconProvider::fileManagerIconCache().count(), 0);
    EXPECT_EQ(ClipCardSnapshotCache::shared().cache().count(), 0);
    // The same snapshot again, as a grid's refresh gives it.
    card.configure(snapshot, false);
    EXPECT_FALSE(card.footerView().icon() == held) << "the card kept the icon of the old theme";
    EXPECT_TRUE(card.footerView().showsFallbackIcon());  // no program of that id is installed
}
