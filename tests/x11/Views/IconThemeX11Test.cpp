// The icon theme named by a settings daemon on the X server: a client that
// owns _XSETTINGS_S0 and publishes Net/IconThemeName in _XSETTINGS_SETTINGS
// decides the icons of the cards and of the usage statistics, and a change of
// the setting, or the daemon's end, is followed while the program runs.
#include "Platform/IconTheme/DesktopIconTheme.h"
#include "Platform/Workspace/DesktopEntryIndex.h"
#include "Platform/Workspace/XcbConnection.h"
#include "Services/Store/UsageAppStat.h"
#include "Utils/Images/AppIconProvider.h"
#include "Utils/Images/IconThemeFollower.h"
#include "Views/Cards/ClipCardView.h"
#include "Views/Statistics/AppTopChart.h"
#include "support/IconThemeFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QColor red(200, 0, 0);
const QColor blue(0, 0, 200);

// A settings daemon: a window of its own that holds the settings, and the
// selection of screen 0 once it has started.
class SettingsDaemon {
public:
    explicit SettingsDaemon(const QString& iconTheme) {
        c_ = x_.raw();
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, x_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        setIconTheme(iconTheme);
    }
    ~SettingsDaemon() { stop(); }

    void setIconTheme(const QString& name) {
        const QByteArray data = pelutest::xsettingsData(
            {{"Xft/DPI", 98304}, {"Net/ThemeName", QStringLiteral("Menta")}, {"Net/IconThemeName", name}}, false,
            ++serial_);
        const xcb_atom_t settings = x_.atom("_XSETTINGS_SETTINGS");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, settings, settings, 8, uint32_t(data.size()),
                            data.constData());
        xcb_flush(c_);
    }

    // Takes the selection and tells the root so, as the XSETTINGS manager does.
    void start() {
        const xcb_atom_t selection = x_.atom("_XSETTINGS_S0");
        xcb_set_selection_owner(c_, window_, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = x_.root();
        message.type = x_.atom("MANAGER");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = selection;
        message.data.data32[2] = window_;
        xcb_send_event(c_, 0, x_.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
    }

    // Ends as a daemon that quits: its window goes, and with it the selection.
    void stop() {
        if (window_ != XCB_WINDOW_NONE) {
            xcb_destroy_window(c_, window_);
            xcb_flush(c_);
            window_ = XCB_WINDOW_NONE;
        }
    }

private:
    XcbConnection x_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    quint32 serial_ = 0;
};

bool themeBecomes(const QString& name) {
    return pelutest::waitUntil([&] { return IconThemeFollower::shared().themeName() == name; });
}

// The colour of the application's icon (its middle), once it has that one.
QString iconColourBecomes(const QString& app, const QColor& colour) {
    QString seen;
    pelutest::waitUntil([&] {
        seen = pelutest::middleColour(AppIconProvider::icon(app)).name();
        return seen == colour.name();
    });
    return seen;
}

// How many pixels of the image have that colour.
int pixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            count += QColor(rgb.pixel(x, y)) == colour;
        }
    }
    return count;
}

}  // namespace

TEST(IconThemeX11, TheSettingsDaemonsThemeDrawsTheCardsAndStatisticsIcons) {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    pelutest::writeIconTheme(data + QStringLiteral("/icons"), QStringLiteral("PeluRed"), QStringLiteral("PeluRedBase"),
                             {});
    pelutest::writeIconTheme(data + QStringLiteral("/icons"), QStringLiteral("PeluRedBase"), QString(),
                             {{QStringLiteral("system-file-manager"), red}});
    pelutest::writeIconTheme(data + QStringLiteral("/icons"), QStringLiteral("PeluBlue"), QString(),
                             {{QStringLiteral("system-file-manager"), blue}});
    const QString app = QStringLiteral("pelu-test-file-manager");
    pelutest::writeDesktopEntry(data + QStringLiteral("/applications"), app, QStringLiteral("Files"),
                                QStringLiteral("system-file-manager"));
    if (!DesktopEntryIndex::shared().find(QString(), app, QString())) {
        GTEST_SKIP() << "the desktop entries were read before this test wrote its own: run it in a process of its own";
    }

    // No settings daemon runs, and GTK's settings name no theme.
    IconThemeFollower::start();
    EXPECT_TRUE(themeBecomes(QStringLiteral("Adwaita")));

    SettingsDaemon daemon(QStringLiteral("PeluRed"));
    daemon.start();
    ASSERT_EQ(iconColourBecomes(app, red), red.name());
    EXPECT_EQ(IconThemeFollower::shared().themeName(), QStringLiteral("PeluRed"));

    ClipCardView card;
    auto snapshot = std::make_shared<ClipCardSnapshot>();
    snapshot->fingerprint.cacheKey = QStringLiteral("from-files");
    snapshot->content = CardContentSnapshot{CardContentSnapshot::Text{QStringLiteral("words"), false}};
    snapshot->bottom = CardBottomSnapshot{app, QStringLiteral("Text"), QDateTime::currentDateTimeUtc(), std::nullopt};
    card.configure(snapshot, false);
    EXPECT_EQ(pelutest::middleColour(card.footerView().icon()).name(), red.name());

    AppTopChart chart({UsageAppStat{QStringLiteral("Files"), app, 3}}, ColorScheme::light);
    chart.resize(400, AppTopChart::chartHeight);
    EXPECT_GT(pixelsOf(chart.grab().toImage(), red), 20 * 20);

    // The daemon names another theme.
    daemon.setIconTheme(QStringLiteral("PeluBlue"));
    ASSERT_EQ(iconColourBecomes(app, blue), blue.name());
    card.configure(snapshot, false);
    EXPECT_EQ(pelutest::middleColour(card.footerView().icon()).name(), blue.name());
    const QImage drawn = chart.grab().toImage();
    EXPECT_GT(pixelsOf(drawn, blue), 20 * 20);
    EXPECT_EQ(pixelsOf(drawn, red), 0);

    // The daemon quits: nothing names a theme any more.
    daemon.stop();
    EXPECT_TRUE(themeBecomes(QStringLiteral("Adwaita"))) << qPrintable(IconThemeFollower::shared().themeName());
    card.configure(snapshot, false);
    EXPECT_NE(pelutest::middleColour(card.footerView().icon()).name(), blue.name());

    for (const char* theme : {"PeluRed", "PeluRedBase", "PeluBlue"}) {
        QDir(data + QStringLiteral("/icons/") + QLatin1String(theme)).removeRecursively();
    }
    QFile::remove(data + QStringLiteral("/applications/") + app + QStringLiteral(".desktop"));
}

// A daemon's name of 10 MB is not taken, and its settings are not even read
// whole: nothing names a theme.
TEST(IconThemeX11, ASettingsDaemonsNameOfTenMegabytesIsNotTaken) {
    const QString icons = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icons");
    pelutest::writeIconTheme(icons, QStringLiteral("PeluRed"), QString(), {});
    IconThemeFollower::start();
    SettingsDaemon daemon(QStringLiteral("PeluRed"));
    daemon.start();
    ASSERT_TRUE(themeBecomes(QStringLiteral("PeluRed")));

    daemon.setIconTheme(QString(10 * 1024 * 1024, u'x'));
    EXPECT_TRUE(pelutest::waitUntil([] { return DesktopIconTheme::shared().name() == QLatin1String("Adwaita"); }))
        << DesktopIconTheme::shared().name().size();
    EXPECT_TRUE(themeBecomes(QStringLiteral("Adwaita")));
    // A name of the right size again is taken.
    daemon.setIconTheme(QStringLiteral("PeluRed"));
    EXPECT_TRUE(themeBecomes(QStringLiteral("PeluRed")));

    daemon.stop();
    EXPECT_TRUE(themeBecomes(QStringLiteral("Adwaita")));
    QDir(icons + QStringLiteral("/PeluRed")).removeRecursively();
}
