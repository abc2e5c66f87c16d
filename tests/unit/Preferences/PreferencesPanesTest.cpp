// The preferences window and its panes: selection, titles, the login switch,
// the ignore list chooser, the General pane's settings and clearing the history.
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/LoginItem/XdgAutostartLoginItem.h"
#include "Services/Capture/IgnoreAppsService.h"
#include "Utils/Images/AppIconProvider.h"
#include "States/AppState.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Localization/L10n.h"
#include "Views/Preferences/FriendAppCard.h"
#include "Views/Preferences/IgnoreAppRow.h"
#include "Views/Preferences/InstalledApplicationChooser.h"
#include "Views/Preferences/LaunchAtLoginToggle.h"
#include "Views/Preferences/PreferencesAboutView.h"
#include "Views/Preferences/PreferencesFriendsView.h"
#include "Views/Preferences/PreferencesGeneralView.h"
#include "Views/Preferences/PreferencesIgnoreRulesView.h"
#include "Views/Preferences/PreferencesSidebarRow.h"
#include "Views/Preferences/PreferencesWindow.h"
#include "support/Reads.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using pelutest::waitUntil;

// Holds the interface language at English for one scope, because the tests compare literal English
// titles and the language is process-wide. The destructor also runs when an ASSERT returns early.
// It sets "system" and does not bring back whatever was set before. Declare it ahead of the
// windows and panes, so that they are destroyed first and are not retranslated on the way out.
struct EnglishScope {
    EnglishScope() { L10n::shared().setLanguage(QStringLiteral("en")); }
    ~EnglishScope() { L10n::shared().setLanguage(QStringLiteral("system")); }
};

// Checks that the window and the AppState stay in step in both directions: a tab set on the state
// changes the pane, and a tab chosen through the window is written back to the state.
TEST(PreferencesWindowPanes, OpensOnGeneralFollowsTheSharedSelectionAndFallsBackToGeneral) {
    EnglishScope english;
    AppState state;
    PreferencesWindow window(&state);
    EXPECT_EQ(window.size(), QSize(660, 490));
    EXPECT_EQ(window.objectName(), QStringLiteral("preferences"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("General"));
    EXPECT_NE(qobject_cast<PreferencesGeneralView*>(window.currentPane()), nullptr);
    // An ASSERT, because rows 0 and 5 are indexed below and a shorter list would be read past its
    // end.
    ASSERT_EQ(window.sidebarRows().size(), 6);
    EXPECT_TRUE(window.sidebarRows()[0]->isSelected());

    state.setSelectedPreferenceTab(PreferenceTab::about);  // the About command of a menu
    EXPECT_EQ(window.windowTitle(), QStringLiteral("About Pelu"));
    EXPECT_NE(qobject_cast<PreferencesAboutView*>(window.currentPane()), nullptr);
    EXPECT_TRUE(window.sidebarRows()[5]->isSelected());

    // The empty selection is not kept: general replaces it in the state too, so there is still a
    // pane to show.
    window.selectTab(std::nullopt);  // a cleared selection
    EXPECT_EQ(state.selectedPreferenceTab(), PreferenceTab::general);
    EXPECT_NE(window.currentPane(), nullptr);

    // The language changes while the window is open, so the title and the sidebar must be
    // retranslated in place, without a new selection.
    L10n::shared().setLanguage(QStringLiteral("de"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Allgemein"));
    EXPECT_EQ(window.sidebarRows()[5]->title(), L10n::shared().text(QStringLiteral("general.about_app"), QStringLiteral("Pelu")));
    EXPECT_TRUE(window.sidebarRows()[5]->title().contains(QStringLiteral("Pelu")));
}

TEST(PreferencesWindowPanes, TheCatPaneIsMountedWithOneCall) {
    AppState state;
    state.setSelectedPreferenceTab(PreferenceTab::catCompanion);
    // The factory is registered before the window is built, because the state already selects this
    // tab and the window asks for its pane at once.
    PreferencesWindow::setPaneFactory(PreferenceTab::catCompanion, [] {
        auto* pane = new QWidget;
        pane->setObjectName(QStringLiteral("CatPane"));
        return pane;
    });
    PreferencesWindow window(&state);
    EXPECT_EQ(window.currentPane()->objectName(), QStringLiteral("CatPane"));
    // Factories are held statically and outlive the window, so an empty one is put back to keep
    // this pane out of later tests.
    PreferencesWindow::setPaneFactory(PreferenceTab::catCompanion, {});
    EXPECT_EQ(preferenceTabColor(PreferenceTab::catCompanion), preferenceTabColor(PreferenceTab::friends));
    // Raw names must match in full: "ignoreRules" gives its tab, while the mere beginning "Ignore"
    // gives no tab.
    EXPECT_EQ(preferenceTabFromRaw(u"ignoreRules"), PreferenceTab::ignoreRules);
    EXPECT_EQ(preferenceTabFromRaw(u"Ignore"), std::nullopt);
}

// A login item that cannot be changed.
struct StuckLoginItem : FakeLoginItem {
    // Reports failure and leaves the inherited state alone, so a toggle that reads the item back
    // still finds it off.
    bool setEnabled(bool) override { return false; }
};

TEST(PreferencesLoginToggle, ShowsWhatIsInEffectAndFlipsBackWhenWritingFails) {
    struct Case {
        const char* entry;
        bool enabled;
    };
    // An entry with neither key counts as enabled. Hidden=true or X-GNOME-Autostart-enabled=false
    // switches it off, but only inside the [Desktop Entry] group: in the last case Hidden=true
    // stands under [Other] and has no effect.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=pelu\n", true},
        {"[Desktop Entry]\nType=Application\nHidden=true\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n[Other]\nHidden=true\n", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XdgAutostartLoginItem::isEntryEnabled(QString::fromUtf8(c.entry)), c.enabled) << c.entry;
    }
    // A disabled entry on disk reads as off, and turning it on writes an enabled one.
    XdgAutostartLoginItem item(QStringLiteral("/usr/bin/pelu"), {});
    // QFile::open does not create missing directories, so the entry's folder has to exist before
    // the file is written.
    QDir().mkpath(QFileInfo(item.entryPath()).absolutePath());
    QFile file(item.entryPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Pelu\nExec=/usr/bin/pelu\nHidden=true\n");
    // Closing flushes the text to disk. The toggle below takes its first state from this file, so
    // it must be complete by then.
    file.close();
    LaunchAtLoginToggle toggle(&item);
    EXPECT_FALSE(toggle.isChecked());
    toggle.click();
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_TRUE(item.isEnabled());
    toggle.click();
    EXPECT_FALSE(item.isEnabled());

    StuckLoginItem stuck;
    LaunchAtLoginToggle stuckToggle(&stuck);
    // A click checks the box by itself; after the refused write the toggle has to take that back
    // and show off again.
    stuckToggle.click();
    EXPECT_FALSE(stuckToggle.isChecked());
}

// A private ignore list, and the chooser back to its default afterwards.
struct IgnoreFixture : ::testing::Test {
    // A service for each test, handed to the pane by pointer. Tests check this list as well as the
    // rows, because the rows follow it with a delay.
    IgnoreAppsService ignore;

    // Clears both the stored setting and the service's own list, so a test starts with no ignored
    // programs whatever ran before it.
    void SetUp() override {
        SettingsStore::shared().remove(SettingsKeys::ignoreApps);
        ignore.setIgnoreApps({});
    }
    // chooserFactory() returns a reference to a function shared by all panes, so a replacement
    // made in a test would stay in force. The default put back here lists the programs of the real
    // desktop.
    void TearDown() override {
        SettingsStore::shared().remove(SettingsKeys::ignoreApps);
        PreferencesIgnoreRulesView::chooserFactory() = [](QWidget* parent) {
            return new InstalledApplicationChooser(parent);
        };
    }
};

// The last field marks an entry that is not meant for menus. Of these three only Helper has it
// set, so the chooser shows two.
QList<DesktopEntryIndex::Entry> installed() {
    DesktopEntryIndex::Entry gedit{QStringLiteral("org.gnome.gedit"), QStringLiteral("Text Editor"), {}, {}, {}, false};
    DesktopEntryIndex::Entry keepass{QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC"), {}, {}, {}, false};
    DesktopEntryIndex::Entry hidden{QStringLiteral("helper"), QStringLiteral("Helper"), {}, {}, {}, true};
    return {gedit, keepass, hidden};
}

TEST_F(IgnoreFixture, TheChooserAddsTheChosenDesktopIdOnce) {
    // Set before the add button is clicked, since that is when the pane calls the factory. The
    // fixed entries make the counts below independent of what is installed on the machine.
    PreferencesIgnoreRulesView::chooserFactory() = [](QWidget* parent) {
        return new InstalledApplicationChooser(installed(), parent);
    };
    PreferencesIgnoreRulesView pane(&ignore);
    EXPECT_TRUE(pane.rows().isEmpty());
    // The click returns while the chooser is still open, which lets the test operate it through
    // chooser().
    pane.addButton()->click();
    InstalledApplicationChooser* chooser = pane.chooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->list()->count(), 2);  // entries not meant for menus are left out
    chooser->searchField()->setText(QStringLiteral("keepass"));
    // The search narrows two entries to one, so the add button below can only take KeePassXC.
    ASSERT_EQ(chooser->list()->count(), 1);
    chooser->addButton()->click();
    ASSERT_EQ(ignore.ignoreApps().size(), 1);
    EXPECT_EQ(ignore.ignoreApps()[0].appId, QStringLiteral("org.keepassxc.KeePassXC"));
    EXPECT_EQ(ignore.ignoreApps()[0].name, QStringLiteral("KeePassXC"));
    EXPECT_TRUE(ignore.shouldIgnoreApp(QStringLiteral("org.keepassxc.KeePassXC")));
    // The service holds the new entry at once, but the pane rebuilds its rows later through the
    // event loop, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return pane.rows().size() == 1; }));

    pane.addApp(QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC"));  // already listed
    pane.addApp(QString(), QStringLiteral("Nameless"));                                  // no id: refused
    EXPECT_EQ(ignore.ignoreApps().size(), 1);

    // Removing the last entry leaves the add button.
    IgnoreAppRow* row = pelutest::elementOrFail(pane.rows(), 0, QStringLiteral("ignored applications"));
    EXPECT_TRUE(row->showsPlaceholderIcon());
    // The row belongs to the entry being removed and disappears with it, so the pointer must not
    // be used after this click.
    row->removeButton()->click();
    EXPECT_TRUE(ignore.ignoreApps().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return pane.rows().isEmpty(); }));
    // The pane is never shown, so isVisible() would be false for any child. isVisibleTo() asks
    // whether the button would appear if the pane did.
    EXPECT_TRUE(pane.addButton()->isVisibleTo(&pane));
}

TEST_F(IgnoreFixture, CancellingTheChooserAddsNothing) {
    PreferencesIgnoreRulesView::chooserFactory() = [](QWidget* parent) {
        return new InstalledApplicationChooser(installed(), parent);
    };
    PreferencesIgnoreRulesView pane(&ignore);
    pane.addButton()->click();
    ASSERT_NE(pane.chooser(), nullptr);
    // reject() is how a dialog ends on Cancel or Escape, so neither path may reach the ignore
    // list.
    pane.chooser()->reject();
    EXPECT_TRUE(ignore.ignoreApps().isEmpty());
    EXPECT_EQ(InstalledApplicationChooser::filtered(installed(), QStringLiteral("GNOME")).size(), 1);  // by id too
}

// Names chosen to overlap: "xterm" is found inside lxterminal and uxterm as well as on its own, so
// a single search has three hits to rank. The entries are not in alphabetical order, which shows
// that the sorting is done by the search.
QList<DesktopEntryIndex::Entry> terminalsAndKeyrings() {
    auto entry = [](const char* id, const char* name, const char* program) {
        return DesktopEntryIndex::Entry{QString::fromLatin1(id), QString::fromLatin1(name), {}, QString::fromLatin1(program),
                                        {}, false};
    };
    return {entry("lxterminal", "LXTerminal", "lxterminal"),
            entry("org.gnome.seahorse.Application", "Passwords and Keys", "seahorse"),
            entry("org.keepassxc.KeePassXC", "KeePassXC", "keepassxc"),
            entry("debian-uxterm", "UXTerm", "uxterm"),
            entry("debian-xterm", "XTerm", "xterm")};
}

TEST(InstalledApplicationChooserSearch, TheBestMatchComesFirst) {
    struct Case {
        const char* search;
        QStringList ids;  // in the order shown
    };
    // For "xterm" the program of debian-xterm is equal to the text and comes first; LXTerminal and
    // UXTerm only contain it and follow by name. Surrounding spaces and letter case are ignored.
    // For "seahorse" the id ends in Application, so it is the program that matches. For "pass" the
    // name Passwords and Keys begins with the text, while KeePassXC has it inside.
    const Case cases[] = {
        // A program named exactly before programs whose names merely contain the text.
        {"xterm", {"debian-xterm", "lxterminal", "debian-uxterm"}},
        {" XTERM ", {"debian-xterm", "lxterminal", "debian-uxterm"}},
        {"uxterm", {"debian-uxterm"}},
        // The last part of a desktop-file id, and the program, count as exact.
        {"keepassxc", {"org.keepassxc.KeePassXC"}},
        {"seahorse", {"org.gnome.seahorse.Application"}},
        // Beginnings before inner matches; equal matches keep the alphabetical order.
        {"pass", {"org.gnome.seahorse.Application", "org.keepassxc.KeePassXC"}},
        {"term", {"lxterminal", "debian-uxterm", "debian-xterm"}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        QStringList ids;
        for (const DesktopEntryIndex::Entry& entry :
             InstalledApplicationChooser::filtered(terminalsAndKeyrings(), QString::fromLatin1(c.search))) {
            ids.append(entry.id);
        }
        // Comparing whole lists checks the order as well as missing and surplus entries.
        EXPECT_EQ(ids, c.ids) << c.search;
    }
}

TEST_F(IgnoreFixture, ReturnAfterASearchAddsTheProgramNamed) {
    PreferencesIgnoreRulesView::chooserFactory() = [](QWidget* parent) {
        return new InstalledApplicationChooser(terminalsAndKeyrings(), parent);
    };
    PreferencesIgnoreRulesView pane(&ignore);
    // Unlike the other chooser tests this one shows the pane, because the chooser must be visible
    // on screen before keys are typed into it.
    pane.show();
    pane.addButton()->click();
    InstalledApplicationChooser* chooser = pane.chooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(waitUntil([&] { return chooser->isVisible(); }));
    QTest::keyClicks(chooser->searchField(), QStringLiteral("xterm"));
    // Typing alone has to make the best match the current item. LXTerminal and UXTerm also match
    // "xterm", and Return takes whichever item is current.
    EXPECT_EQ(chooser->list()->currentItem()->text(), QStringLiteral("XTerm"));
    QTest::keyClick(chooser->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !ignore.ignoreApps().isEmpty(); }));
    // The whole list is compared, so Return must add exactly one entry, with both its id and its
    // name.
    EXPECT_EQ(ignore.ignoreApps(), (QList<IgnoreApp>{{QStringLiteral("debian-xterm"), QStringLiteral("XTerm")}}));
}

// Runs in a process of its own whose screen has a pixel ratio of 2.
TEST(IgnoreAppRowIcon, FillsItsSquareAtAPixelRatioOfTwo) {
    // Qt reads QT_SCALE_FACTOR when the application object is created, so setting it in this
    // process would come too late. The test therefore starts its own executable again with the
    // variable set and a filter for this test alone. The child finds the value 2, skips this
    // branch and does the real checks, so it does not start another child.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != QLatin1String("2")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=IgnoreAppRowIcon.FillsItsSquareAtAPixelRatioOfTwo")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.constData();
        // The exit code is not enough: googletest also exits with 0 when a filter matches no test.
        // If this test is renamed, the filter above must be changed with it, and this line catches
        // it when that is forgotten.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
        return;
    }
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0);
    // An icon with a red frame an eighth of its size wide around a white middle:
    // cropped or drawn at the wrong size, the frame is not where the square's edges are.
    QImage framed(64, 64, QImage::Format_ARGB32);
    framed.fill(Qt::red);
    // The temporary painter ends with this statement, so painting is finished before the image is
    // put into the cache.
    QPainter(&framed).fillRect(8, 8, 48, 48, Qt::white);
    const QString id = QStringLiteral("org.example.Framed");
    // Must come before the row is built, so that the row finds this image under its id and does
    // not fall back to the placeholder.
    AppIconProvider::shared().cache().insert(id, framed);
    IgnoreAppRow row(IgnoreApp{id, QStringLiteral("Framed")}, nullptr);
    row.resize(300, 40);
    // The row is never shown, so its layout is run by hand to give the icon label the geometry
    // that is read below.
    row.layout()->activate();
    ASSERT_FALSE(row.showsPlaceholderIcon());
    QLabel* icon = nullptr;
    // The row has more than one label; the icon is the one that holds a pixmap.
    for (QLabel* label : row.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) icon = label;
    }
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().deviceIndependentSize(), QSizeF(24, 24));
    const QImage shown = row.grab().toImage();
    ASSERT_DOUBLE_EQ(shown.devicePixelRatio(), 2.0);
    const QRect square = icon->geometry();
    struct Probe {
        QPointF at;  // in points, inside the icon's square
        QColor colour;
    };
    // The frame is 8 of 64 pixels wide, which at 24 points makes 3 points. Probes at 1 and 23
    // therefore lie inside the red frame on each side, and (12, 12) lies in the white middle.
    const Probe probes[] = {
        {{1, 12}, Qt::red}, {{12, 1}, Qt::red}, {{23, 12}, Qt::red}, {{12, 23}, Qt::red}, {{12, 12}, Qt::white},
    };
    for (const Probe& probe : probes) {
        // Points become pixels by doubling: a probe at (1, 12) is read 2 pixels right of and 24
        // pixels below the square's corner.
        const QPoint pixel = ((square.topLeft() + probe.at) * 2).toPoint();
        const QColor seen = shown.pixelColor(pixel);
        // The differences of the three channels are added up. A sum below 60 leaves room for
        // smoothing while scaling, yet still tells red from white, which are 510 apart.
        EXPECT_LT(std::abs(seen.red() - probe.colour.red()) + std::abs(seen.green() - probe.colour.green()) +
                      std::abs(seen.blue() - probe.colour.blue()),
                  60)
            << probe.at.x() << "," << probe.at.y() << " " << qPrintable(seen.name());
    }
}

// The ignore list of a first start: a program that is not installed shows the
// generic application icon (a grey square holding a white window), never a
// question mark, and no two rows look alike, though two entries (Bitwarden's
// package and its Flatpak) share a name.
TEST_F(IgnoreFixture, TheDefaultRowsShowApplicationIconsAndNoTwoLookAlike) {
    ignore.loadIgnoreApps();  // the defaults: the setting was never written
    ASSERT_EQ(ignore.ignoreApps().size(), 7);
    PreferencesIgnoreRulesView pane(&ignore);
    pane.resize(560, 700);
    // The pane is not shown, so the layout is activated to give the rows their sizes before they
    // are grabbed.
    pane.layout()->activate();
    const QList<IgnoreAppRow*> rows = pane.rows();
    ASSERT_EQ(rows.size(), 7);
    QList<QImage> looks;
    for (IgnoreAppRow* row : rows) {
        const QString id = row->app().appId;
        const QImage shown = row->grab().toImage();
        // Added before the check for an installed program, so that every row takes part in the
        // comparison at the end and looks keeps the same indexes as rows.
        looks.append(shown);
        if (!AppIconProvider::icon(id).isNull()) {
            continue;  // installed here: its own icon
        }
        EXPECT_TRUE(row->showsPlaceholderIcon()) << qPrintable(id);
        QLabel* icon = nullptr;
        for (QLabel* label : row->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull()) icon = label;
        }
        ASSERT_NE(icon, nullptr) << qPrintable(id);
        const QImage drawn = icon->pixmap().toImage();
        const auto at = [&](QPointF point) {
            const QPoint pixel = (point * drawn.devicePixelRatio()).toPoint();
            // A point outside the pixmap reads as transparent, so an icon that is too small fails
            // the alpha checks below.
            return drawn.rect().contains(pixel) ? drawn.pixelColor(pixel) : QColor(Qt::transparent);
        };
        const QColor frame = at({12, 4});   // the square's grey above the window
        const QColor window = at({17, 16});  // the window's white body
        EXPECT_EQ(frame.alpha(), 255) << qPrintable(id);
        EXPECT_LT(std::abs(frame.red() - 160) + std::abs(frame.green() - 170) + std::abs(frame.blue() - 180), 60)
            << qPrintable(id) << " " << qPrintable(frame.name());
        EXPECT_EQ(window.alpha(), 255) << qPrintable(id);
        // The smallest channel is tested, so all three must be above 235: a strongly tinted body
        // fails even if it is bright.
        EXPECT_GT(std::min({window.red(), window.green(), window.blue()}), 235)
            << qPrintable(id) << " " << qPrintable(window.name());
    }
    // Starting j after i compares each pair once and no row with itself: 21 pairs for the seven
    // rows.
    for (qsizetype i = 0; i < looks.size(); ++i) {
        for (qsizetype j = i + 1; j < looks.size(); ++j) {
            EXPECT_NE(looks[i], looks[j]) << qPrintable(rows[i]->app().appId) << " and "
                                          << qPrintable(rows[j]->app().appId) << " look alike";
        }
    }
}

// Each control is changed and the store read straight afterwards, with no apply step or wait
// between them, so a control that saved late would fail.
TEST(PreferencesGeneral, ControlsStoreTheirSettingsAtOnce) {
    EnglishScope english;
    PreferencesGeneralView pane;
    EXPECT_EQ(pane.colorFormatPicker()->itemText(8), QStringLiteral("OKLCH"));
    // Entries are found by their stored value and not by their label, which depends on the
    // language. An unknown value gives index -1, which selects nothing, and the check that follows
    // fails.
    pane.retentionPicker()->setCurrentIndex(pane.retentionPicker()->findData(QStringLiteral("forever")));
    EXPECT_EQ(SettingsStore::shared().value(SettingsKeys::historyRetentionDuration), HistoryRetentionDuration::forever);
    // One click has to end in off, so this counts on the sound being on when the pane is built.
    pane.soundToggle()->click();
    EXPECT_FALSE(SettingsStore::shared().value(SettingsKeys::playSound));
    pane.colorFormatPicker()->setCurrentIndex(pane.colorFormatPicker()->findData(QStringLiteral("oklch")));
    EXPECT_EQ(SettingsStore::shared().value(SettingsKeys::screenColorOutputFormat), ColorFormat::oklch);
    // The language picker stores "system" as it is.
    pane.languagePicker()->setCurrentIndex(pane.languagePicker()->findData(QStringLiteral("de")));
    EXPECT_EQ(L10n::shared().language(), QStringLiteral("de"));
    pane.languagePicker()->setCurrentIndex(pane.languagePicker()->findData(QStringLiteral("system")));
    EXPECT_EQ(SettingsStore::shared().stringValue(SettingsKeys::appLanguage), QStringLiteral("system"));
    // The store is shared by the tests of this process, so the changed values are removed and
    // later reads get the defaults again.
    for (const auto* key : {&SettingsKeys::playSound}) SettingsStore::shared().remove(*key);
    SettingsStore::shared().remove(SettingsKeys::historyRetentionDuration);
    SettingsStore::shared().remove(SettingsKeys::screenColorOutputFormat);
}

TEST(PreferencesAbout, VersionTextAndAMissingIconNeverStopThePane) {
    // An empty version becomes 1.0.0 and an empty build number becomes 1, each on its own: with
    // only the build given, the result is 1.0.0 (42).
    EXPECT_EQ(PreferencesAboutView::versionText(QString(), QStringLiteral("42")), QStringLiteral("Version 1.0.0 (42)"));
    EXPECT_EQ(PreferencesAboutView::versionText(QString(), QString()), QStringLiteral("Version 1.0.0 (1)"));
    EXPECT_EQ(PreferencesAboutView::versionText(QStringLiteral("2.3.1"), QStringLiteral("7")),
              QStringLiteral("Version 2.3.1 (7)"));

    // Without an application icon the pane is built all the same, with an
    // empty place where the icon goes; with one, the icon fills that place.
    const QIcon before = QApplication::windowIcon();
    // The window icon belongs to the whole application, which is why the old one is kept in before
    // and put back at the end.
    QApplication::setWindowIcon(QIcon());
    // If an icon still came from elsewhere, the block below would not test the empty case, so the
    // test stops here.
    ASSERT_TRUE(PreferencesAboutView::applicationIcon().isNull());
    {
        PreferencesAboutView pane;
        const auto* icon = pane.findChild<QLabel*>(QStringLiteral("AboutIcon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->pixmap().isNull());
        // The label keeps its full size without a pixmap, so the rest of the pane does not move
        // when the icon is missing.
        EXPECT_EQ(icon->size(), QSize(128, 128));
        const auto* version = pane.findChild<QLabel*>(QStringLiteral("AboutVersion"));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->text(), PreferencesAboutView::versionText());
        for (const char* button : {"general.check_for_updates", "general.visit_website", "general.send_feedback",
                                   "general.privacy_policy"}) {
            EXPECT_NE(pane.findChild<QPushButton*>(QString::fromLatin1(button)), nullptr) << button;
        }
    }
    // Half the size of the place it has to fill. QIcon does not enlarge a pixmap by itself, so the
    // pane must scale it up to 128.
    QPixmap red(64, 64);
    red.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(red));
    {
        PreferencesAboutView pane;
        const auto* icon = pane.findChild<QLabel*>(QStringLiteral("AboutIcon"));
        ASSERT_NE(icon, nullptr);
        const QPixmap shown = icon->pixmap();
        // Measured in device-independent units, so the check holds on screens of any pixel ratio.
        EXPECT_EQ(shown.deviceIndependentSize(), QSizeF(128, 128));
        EXPECT_EQ(shown.toImage().pixelColor(64, 64), QColor(Qt::red));
    }
    QApplication::setWindowIcon(before);
}

TEST(PreferencesFriends, OneCardPerFriendThatFollowsThePointer) {
    PreferencesFriendsView pane;
    ASSERT_EQ(pane.cards().size(), 1);
    // Only the beginning of the name is compared, so the words after the dash can change without
    // touching this test.
    EXPECT_TRUE(pane.cards()[0]->app().name.startsWith(QStringLiteral("Lindro - ")));
    // No pointer event has been sent, so a new card must start out not hovered.
    EXPECT_FALSE(pane.cards()[0]->isHovered());
}

}  // namespace
