// Pelu used as a user uses it over a day, in the MATE-like session of the
// stop tests: its panel shown and hidden by the global shortcut, a copy of
// every kind from another program (plain text, rich text, an image, files
// from a file manager, a link, whose page the web engine reads, a colour, a
// text of over a megabyte), each kept as a clip while the panel's views
// follow the store, the detail popover of each clip not shown by the web
// engine opened and closed with Space, the long text pasted with Return, then
// a stop by SIGTERM. It ends with status 0 and its goodbye, and its log holds
// no fault. Run against the ThreadSanitizer build (PELU_TEST_PROGRAM), this
// is where a race in everyday capture, storing, reading on worker threads for
// the views and the link's page, and pasting shows: such a report makes that
// pelu exit 66 and is written to its log.
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "support/ExternalCommand.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/PeluProcess.h"
#include "x11/Shell/StopSession.h"

#include <QColor>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <sqlite3.h>

using pelutest::waitUntil;
using shelltest::PeluProcess;

namespace {

constexpr char kPanelShown[] = "👁️ 已显示主面板";
constexpr char kPanelHidden[] = "🙈 已隐藏主面板";
// The detail popover's image, read whole on a worker thread.
constexpr char kDetailImageRead[] = "图片详情原图读取成功";
constexpr char kTextPasted[] = "📋 开始复制文本到剪贴板";
// The tip shown beside the tray icon at the start, a window of its own, goes
// after a while.
constexpr char kLaunchTipClosed[] = "准备关闭启动提示";

// Windows of the process that are on screen.
int visibleWindowsOf(qint64 pid) {
    const pelutest::CommandResult found = pelutest::runCommand(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    const QByteArray listed = found.output.trimmed();
    return listed.isEmpty() ? 0 : int(listed.split('\n').size());
}

// How many clips the store at `path` holds, read as another program reads
// it; -1 when it cannot be read (not made yet).
int clipCount(const QString& path) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10'000);
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM ClipRecord", -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW) {
            count = sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return count;
}

}  // namespace

TEST(DailyUseX11, CopiesOfEveryKindAndThePanelThenAStopLeaveNoFault) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    shelltest::MateSession session;
    ASSERT_TRUE(session.start()) << "the MATE session did not start";

    // The copied link's page, looked up as a copied link is. Its title and
    // preview image are set by its script only, so it is read by the web
    // engine, whose reading downloads the image beside the favicon.
    enrichtest::LoopbackHttpServer server;
    server.route("/recipe", enrichtest::HttpResponse::html(
                                "<p>Flour, water, salt</p><script>document.title = 'A recipe';"
                                "var image = document.createElement('meta');"
                                "image.setAttribute('property', 'og:image');"
                                "image.setAttribute('content', '/bread.png');"
                                "document.head.appendChild(image);</script>"));
    server.route("/bread.png", enrichtest::HttpResponse::bytes(
                                   pelutest::encodedImage(QSize(120, 80), QColor(210, 160, 90)), "image/png"));
    const QByteArray link = server.origin().toUtf8() + "/recipe";

    QTemporaryDir files;
    const QString report = files.filePath(QStringLiteral("report.txt"));
    const QString photo = files.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(pelutest::writeFile(report, "quarterly numbers"));
    ASSERT_TRUE(pelutest::writeFile(photo, pelutest::encodedImage(QSize(64, 48), QColor(200, 90, 30), "jpg")));
    const QByteArray reportUrl = QUrl::fromLocalFile(report).toEncoded();
    const QByteArray photoUrl = QUrl::fromLocalFile(photo).toEncoded();

    QByteArray longText;
    while (longText.size() < 1100 * 1024) {
        longText += "Minutes of the meeting, line " + QByteArray::number(longText.size()) + ".\n";
    }

    struct Copy {
        const char* kind;
        QList<QPair<QString, QByteArray>> formats;
    };
    const QList<Copy> copies = {
        {"plain text", {{QStringLiteral("text/plain"), "Meet at the station at nine"}}},
        {"rich text",
         {{QStringLiteral("text/plain"), "Bold plans"}, {QStringLiteral("text/html"), "<b>Bold</b> <i>plans</i>"}}},
        {"image", {{QStringLiteral("image/png"), pelutest::encodedImage(QSize(96, 64), QColor(40, 120, 200))}}},
        // As a file manager copies: the list, and GNOME's word for a copy.
        {"files",
         {{QStringLiteral("text/uri-list"), reportUrl + "\r\n" + photoUrl + "\r\n"},
          {QStringLiteral("x-special/gnome-copied-files"), "copy\n" + reportUrl + "\n" + photoUrl},
          {QStringLiteral("text/plain"), QFile::encodeName(report) + "\n" + QFile::encodeName(photo)}}},
        {"link", {{QStringLiteral("text/plain"), link}}},
        {"colour", {{QStringLiteral("text/plain"), "#FF8800"}}},
        // Longer than the store reads at first: its popover counts it, and its
        // paste reads it, whole on a worker thread.
        {"long text", {{QStringLiteral("text/plain"), longText}}},
    };

    // Example clips are left out: every clip is one of the copies, and
    // their links are not looked up on the network.
    QTemporaryDir home;
    {
        SettingsStore settings(home.filePath(QStringLiteral("config/com.bramblewick.pelu/settings.json")));
        settings.setValue(SettingsKeys::hasSeededSampleData, true);
    }
    const QString store = home.filePath(QStringLiteral("data/com.bramblewick.pelu/Data/Pelu.store"));
    PeluProcess pelu;
    pelu.useHome(home.path());
    pelu.setEnvironment(QStringLiteral("PELU_ENRICH_ALLOW_PRIVATE_HOSTS"), QStringLiteral("1"));
    ASSERT_TRUE(pelu.start(QString(), {QStringLiteral("--from-login-item")}));
    ASSERT_TRUE(pelu.waitForLog("剪贴板轮询已启动", 1, std::chrono::seconds(120))) << pelu.log().constData();
    ASSERT_TRUE(pelu.waitForLog("✅ 全局快捷键已注册", 1, std::chrono::seconds(120))) << pelu.log().constData();

    int shown = 0;
    const auto showAndHide = [&] {
        ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("super+shift+v")));
        ASSERT_TRUE(pelu.waitForLog(kPanelShown, ++shown, std::chrono::seconds(120))) << pelu.log().constData();
        ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("super+shift+v")));
        ASSERT_TRUE(pelu.waitForLog(kPanelHidden, shown, std::chrono::seconds(120))) << pelu.log().constData();
    };
    // The first show builds the panel's views, which then follow the store.
    ASSERT_NO_FATAL_FAILURE(showAndHide());

    int clips = 0;
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.kind);
        capturetest::HelperClient copier;
        ASSERT_TRUE(copier.startCopier(copy.formats));
        ++clips;
        ASSERT_TRUE(waitUntil([&] { return clipCount(store) == clips; }, std::chrono::seconds(120)))
            << clipCount(store) << " clips\n" << pelu.log().constData();
    }
    ASSERT_TRUE(waitUntil([&] { return !server.requestsFor("/recipe").isEmpty(); }, std::chrono::seconds(120)))
        << "the link was not looked up\n" << pelu.log().constData();
    // Its look-up ends with the clip updated, or with nothing found when the
    // web engine did not read the page within its time (a slow machine):
    // either way, before the stop.
    ASSERT_TRUE(pelu.waitForLog("🔗 网页元数据:", 1, std::chrono::seconds(180))) << pelu.log().constData();

    // The panel shown again selects the newest clip; Space opens and closes
    // the detail popover of each clip in turn, Right selects the next: the
    // long text, the colour, the files and the image, in the panel's first
    // row. The popovers of the link and the rich text start the web engine,
    // whose windows come and go on their own and would be counted as the
    // popover's: they are passed over. The popover is told by one window more
    // than the panel's, so the launch tip has gone first: it is closed before
    // the panel is shown, and the X server unmaps it before it maps the panel.
    ASSERT_TRUE(pelu.waitForLog(kLaunchTipClosed, 1, std::chrono::seconds(120))) << pelu.log().constData();
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("super+shift+v")));
    ASSERT_TRUE(pelu.waitForLog(kPanelShown, ++shown, std::chrono::seconds(120))) << pelu.log().constData();
    ASSERT_TRUE(pelu.waitForKeyboard()) << "the panel never took the keyboard";
    const int panelWindows = visibleWindowsOf(pelu.pid());
    constexpr int kLink = 2, kImage = 4;  // newest first
    for (int index = 0; index <= kImage; ++index) {
        SCOPED_TRACE(index);
        if (index == kLink) {
            ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("Right")));
            continue;
        }
        ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("space")));
        ASSERT_TRUE(waitUntil([&] { return visibleWindowsOf(pelu.pid()) == panelWindows + 1; },
                              std::chrono::seconds(120)))
            << "the popover did not open\n" << pelu.log().constData();
        if (index == kImage) {
            ASSERT_TRUE(pelu.waitForLog(kDetailImageRead, 1, std::chrono::seconds(120))) << pelu.log().constData();
        }
        ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("space")));
        ASSERT_TRUE(waitUntil([&] { return visibleWindowsOf(pelu.pid()) == panelWindows; }, std::chrono::seconds(120)))
            << "the popover did not close\n" << pelu.log().constData();
        ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("Right")));
    }
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("super+shift+v")));
    ASSERT_TRUE(pelu.waitForLog(kPanelHidden, shown, std::chrono::seconds(120))) << pelu.log().constData();

    // Shown once more, the newest clip, the long text, is pasted.
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("super+shift+v")));
    ASSERT_TRUE(pelu.waitForLog(kPanelShown, ++shown, std::chrono::seconds(120))) << pelu.log().constData();
    ASSERT_TRUE(pelu.waitForKeyboard()) << "the panel never took the keyboard";
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(pelu.waitForLog(kTextPasted, 1, std::chrono::seconds(120))) << pelu.log().constData();
    ASSERT_TRUE(pelu.waitForLog(kPanelHidden, shown, std::chrono::seconds(120))) << pelu.log().constData();

    pelu.stop(SIGTERM);
    ASSERT_FALSE(pelu.running()) << pelu.log().constData();
    const QByteArray log = pelu.log();
    EXPECT_FALSE(pelu.crashed()) << log.constData();
    EXPECT_EQ(pelu.exitCode(), 0) << log.constData();
    EXPECT_TRUE(log.contains("👋 Pelu stopped")) << log.constData();
    for (const char* fault : shelltest::kFaultsInLog) {
        EXPECT_FALSE(log.contains(fault)) << fault << "\n" << log.constData();
    }
}
