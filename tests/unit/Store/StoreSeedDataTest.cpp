/*
 * Checks what a first launch puts into an empty store, namely two history texts and one space of
 * five example clips, and what stops it from happening twice. A SeedFixture supplies the
 * container, settings, language and desktop entries, and its service() binds them into a
 * SeedDataService whose results are read back through the fixture's queries. Two records guard
 * against a second seeding: a flag in the settings and a note in the store's own PeluMetadata
 * table. Language, installed programs and refusing triggers have to be in place before the seeder
 * runs, because it reads them while it works.
 */
#include "Platform/Workspace/DesktopEntryIndex.h"
#include "Services/Store/SeedDataService.h"
#include "Storage/Settings/SettingsStore.h"
#include "StoreTestSupport.h"
#include "Utils/MonospacedApps.h"
#include "support/Reads.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Services/Enrichment/LinkMediaEnrichment.h"

namespace {

// A page fetcher that answers every address with a title, off the network.
struct TitlePages : LinkMediaEnrichment {
    // Lets a test prove how often a page was asked for; atomic, so the count holds whichever
    // thread the seeder fetches on.
    QAtomicInt fetches = 0;
    // Runs inside the fetch, while seeding is still under way, which gives a test a look at the
    // state halfway through.
    std::function<void()> duringFetch;
    // Refusing every thumbnail leaves the page title as the one thing this fetcher can add to a
    // link.
    bool canGenerateThumbnail(const QString&) const override { return false; }
    VideoThumbnailResult makeThumbnail(const QString&) override { return {}; }
    std::optional<WebpageMetadata> webpageMetaViaURLSession(const QString&) override {
        fetches.fetchAndAddRelaxed(1);
        // Calling an empty std::function throws, and tests that only need the title leave the hook
        // unset.
        if (duringFetch) {
            duringFetch();
        }
        WebpageMetadata page;
        page.title = QStringLiteral("Pelu product page");
        return page;
    }
    // Finds nothing, so a title on a link can only have come from webpageMetaViaURLSession, the
    // call that is counted.
    std::optional<WebpageMetadata> webpageMetaViaWebview(const QString&, double) override { return std::nullopt; }
};

// A folder of desktop entries standing for the installed programs.
struct InstalledPrograms {
    // Declared before the index, which is built from this folder's path; swapping the two would
    // read a folder not yet constructed.
    QTemporaryDir folder;
    DesktopEntryIndex index{{folder.path()}};

    // Before the index is first read.
    void install(const QString& desktopId, const QString& name) {
        // The file's base name carries the desktop id: install("lxterminal", "LXTerminal") writes
        // lxterminal.desktop with Name=LXTerminal, and the id again as Exec and Icon.
        pelutest::writeFile(folder.filePath(desktopId + QStringLiteral(".desktop")),
                            "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" +
                                desktopId.toUtf8() + "\nIcon=" + desktopId.toUtf8() + "\n");
    }
};

// Adds to the store fixture everything else a seeder needs. The folder has to stay above the
// settings, whose file path is taken from it during construction.
struct SeedFixture : StoreFixture {
    QTemporaryDir folder;
    SettingsStore settings{folder.filePath(QStringLiteral("settings.json"))};
    // Read through a callback rather than handed over once, so a test may change it after the
    // fixture is built.
    QString language = QStringLiteral("en");
    InstalledPrograms programs;

    // Each call builds a new seeder over the same store and settings, which is how the tests play
    // a second launch. With finalize off the example clips keep the plain text type. The seeder
    // holds a pointer to the program index and a callback into this fixture, so it must not
    // outlive the fixture.
    SeedDataService service(bool finalize = false) {
        return SeedDataService(container, finalize, settings, [this] { return language; }, &programs.index);
    }
    // Looks the space up by name and gives the first match, so after a forced second seeding it
    // tells nothing about the other one.
    std::optional<ClipSpace> examples() {
        for (const ClipSpace& s : queries.spaces())
            if (s.name == SeedDataService::exampleSpaceName) return s;
        return std::nullopt;
    }
};

}  // namespace

// Walks through a whole first launch with finalising on, then launches again over the same store
// and settings.
TEST(StoreSeedData, FirstRunCreatesTheExamplesAndTheHistoryTexts) {
    SeedFixture f;
    f.language = QStringLiteral("ja");
    f.programs.install(QStringLiteral("lxterminal"), QStringLiteral("LXTerminal"));
    // Taken before seeding, as the lower bound for the creation time of the space.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    auto pages = std::make_shared<TitlePages>();
    SeedDataService seeder = f.service(true);
    seeder.setLinkMediaEnrichment(pages);
    // seed() hands back a future; result() blocks until seeding has ended, so the reads below see
    // the finished state.
    EXPECT_TRUE(seeder.seed(false).result());
    // One of the five examples is a link, hence one fetch.
    EXPECT_EQ(pages->fetches.loadRelaxed(), 1);
    EXPECT_TRUE(f.settings.value(SettingsKeys::hasSeededSampleData));

    const ClipSpace space = f.examples().value();
    EXPECT_EQ(space.icon, QStringLiteral("\u26F3"));
    EXPECT_EQ(space.iconType, IconType::emoji);
    // The example space is ordered by its creation time in seconds, not by the next step of 1000
    // that createSpace gives.
    EXPECT_NEAR(space.sortOrder, secondsSinceReferenceDate(space.createdAt), 0.001);
    // One millisecond of slack keeps a creation time that lost a fraction in storage from failing
    // the test.
    EXPECT_GE(space.createdAt, before.addMSecs(-1));

    // Seven clips are in the store by now, but the five examples are hidden from the history,
    // which leaves the two texts.
    const QList<ClipRecord> history = f.queries.history();
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].text, SeedDataService::historyTexts(QStringLiteral("ja"))[0]);
    EXPECT_EQ(history[1].text, SeedDataService::historyTexts(QStringLiteral("ja"))[1]);
    // The first text is dated one second later than the second, so a history listing the newest
    // first shows them in the order of historyTexts().
    EXPECT_EQ(history[1].createdAt.msecsTo(history[0].createdAt), 1000);
    EXPECT_EQ(history[0].sourceApp, QStringLiteral("Pelu"));
    EXPECT_FALSE(history[0].space);

    const QList<ClipRecord> inSpace = f.queries.spaceRecords(space.id);
    ASSERT_EQ(inSpace.size(), 5);
    // Counts clips by type; a missing key starts at zero, so the sums below also show that
    // finalising gave each example its own type.
    QMap<ClipRecordType, int> kinds;
    for (const ClipRecord& r : inSpace) {
        EXPECT_TRUE(r.isHiddenInHistory());
        kinds[r.type] += 1;
        if (r.type == ClipRecordType::richText) {
            EXPECT_EQ(r.richTextFormat, RichTextFormat::rtf);
            EXPECT_EQ(r.text, SeedDataService::terminalPlainText());
            // Copied in the terminal installed here, whose text shows monospaced.
            EXPECT_EQ(r.sourceApp, QStringLiteral("LXTerminal"));
            EXPECT_EQ(r.sourceAppId, QStringLiteral("lxterminal"));
            EXPECT_TRUE(MonospacedApps::contains(r.sourceAppId));
        }
        if (r.type == ClipRecordType::link) {
            EXPECT_EQ(r.linkTitle, QStringLiteral("Pelu product page"));
        }
        // The colour is also stored in a normal form, taken from the hex pairs: FE is 254, 4B is
        // 75 and 07 is 7, with full opacity.
        if (r.type == ClipRecordType::color && r.text == QStringLiteral("#FE4B07")) {
            EXPECT_EQ(r.color, QStringLiteral("rgba(254, 75, 7, 1.0)"));
        }
    }
    EXPECT_EQ(kinds[ClipRecordType::color], 2);
    EXPECT_EQ(kinds[ClipRecordType::richText], 1);
    EXPECT_EQ(kinds[ClipRecordType::link], 1);
    EXPECT_EQ(kinds[ClipRecordType::text], 1);

    // Second launch: nothing happens.
    EXPECT_FALSE(f.service().seed(false).result());
    EXPECT_EQ(f.queries.spaces().size(), 1);
    EXPECT_EQ(f.queries.history().size(), 2);
}

// Force overrides both guards and adds a complete second set instead of replacing the first: two
// spaces, and twice two history texts.
TEST(StoreSeedData, ForceSeedsAgainAndWithoutFinalisingEverythingStaysText) {
    SeedFixture f;
    EXPECT_TRUE(f.service().seedNow(false));
    EXPECT_TRUE(f.service().seedNow(true));
    EXPECT_EQ(f.queries.spaces().size(), 2);
    EXPECT_EQ(f.queries.history().size(), 4);
    for (const ClipSpace& space : f.queries.spaces()) {
        // Without finalising, even the colour, link and rich text examples stay plain text clips.
        for (const ClipRecord& r : f.queries.spaceRecords(space.id)) EXPECT_EQ(r.type, ClipRecordType::text);
    }
}

TEST(StoreSeedData, HistoryTextsFollowTheLanguage) {
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja"), QStringLiteral("ko"),
                                QStringLiteral("zh")}) {
        const QStringList texts = SeedDataService::historyTexts(code);
        ASSERT_EQ(texts.size(), 2) << code.toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("Pelu"))) << code.toStdString();
        // One blank line means two paragraphs. Overlapping matches count too, so three line breaks
        // in a row would give 2 and fail.
        for (const QString& text : texts) EXPECT_EQ(text.count(QStringLiteral("\n\n")), 1) << code.toStdString();
    }
    // A language without texts of its own falls back to the English ones.
    EXPECT_EQ(SeedDataService::historyTexts(QStringLiteral("fr")), SeedDataService::historyTexts(QStringLiteral("en")));
    EXPECT_TRUE(SeedDataService::historyTexts(QStringLiteral("de"))[0].startsWith(QStringLiteral("Greife")));
    SeedFixture f;
    f.language = QStringLiteral("fr");
    f.service().seedNow(false);
    // The last entry of the history is the older text, which is the second of the list.
    EXPECT_EQ(pelutest::lastOrFail(f.queries.history(), QStringLiteral("history")).text, SeedDataService::historyTexts(QStringLiteral("en"))[1]);
}

// Seeding works in steps: the space and the history texts are committed together, then the flag is
// set, then the example clips are made. Each block below breaks into or looks at a different step.
TEST(StoreSeedData, FlagIsSetOnceTheFirstTransactionCommitted) {
    {
        SeedFixture f;
        // Example clips (hidden from the history) cannot be inserted; the shell can.
        f.container->openConnection()->exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON ClipRecord WHEN NEW.hiddenInHistory = 1 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // Seeding reports failure, yet the first step stands. The flag has to be set all the same,
        // or the next launch would add the two texts a second time.
        EXPECT_FALSE(f.service().seedNow(false));
        EXPECT_TRUE(f.settings.value(SettingsKeys::hasSeededSampleData));
        EXPECT_EQ(f.queries.history().size(), 2);
    }
    {
        SeedFixture f;
        // The trigger is part of the database schema, so it also binds the connections the seeder
        // opens for itself.
        f.container->openConnection()->exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON ClipSpace BEGIN SELECT RAISE(ABORT, 'refused'); END");
        EXPECT_FALSE(f.service().seedNow(false));
        // With the first step rolled back the flag stays unset, which leaves a later launch free
        // to try again.
        EXPECT_FALSE(f.settings.value(SettingsKeys::hasSeededSampleData));
        EXPECT_TRUE(f.queries.allRecords().isEmpty());  // neither the space nor a text
    }
    {
        // Already set while the example clips are still being made (here
        // during the link example's page fetch): a quit at that point must
        // not lead to a second seeding at the next launch.
        SeedFixture f;
        auto pages = std::make_shared<TitlePages>();
        // Empty until the hook has run, which tells a fetch that never happened from a flag that
        // was still unset.
        std::optional<bool> flagDuringExamples;
        pages->duringFetch = [&] { flagDuringExamples = f.settings.value(SettingsKeys::hasSeededSampleData); };
        // Finalising is on so that the link example fetches its page and thereby calls the hook.
        SeedDataService seeder = f.service(true);
        seeder.setLinkMediaEnrichment(pages);
        EXPECT_TRUE(seeder.seedNow(false));
        ASSERT_TRUE(flagDuringExamples.has_value());
        EXPECT_TRUE(*flagDuringExamples);
    }
}

// The store itself tells whether it had its sample data: fresh settings over a
// store that had it (brought into a new home, say) seed nothing, while a new
// store is seeded even when a capture came first.
TEST(StoreSeedData, TheStoreTellsWhetherItWasSeeded) {
    // Removes the store's own note, leaving a store that cannot say whether it was seeded.
    const auto forgetTheNote = [](SeedFixture& f) {
        f.container->openConnection()->exec("DELETE FROM PeluMetadata WHERE key = 'sampleData'");
    };
    struct Case {
        const char* name;
        std::function<void(SeedFixture&)> prepare;
        bool seeds;
    };
    // A store with its note intact is judged by the note alone, whatever it holds. Without the
    // note its contents decide: a clip or a space means it was in use and gets nothing, while an
    // empty store is seeded.
    const std::vector<Case> cases = {
        {"seeded under other settings",
         [](SeedFixture& f) {
             QTemporaryDir elsewhere;
             SettingsStore settings(elsewhere.filePath(QStringLiteral("settings.json")));
             // Seeds this store but sets the flag in settings that are thrown away, so f.settings
             // knows nothing and only the store can refuse.
             ASSERT_TRUE(SeedDataService(f.container, false, settings, [] { return QStringLiteral("en"); }).seedNow(false));
         },
         false},
        {"from before the note, with a clip",
         [&](SeedFixture& f) {
             f.addText(QStringLiteral("mine"));
             forgetTheNote(f);
         },
         false},
        {"from before the note, with a space only",
         [&](SeedFixture& f) {
             f.createSpace(QStringLiteral("Mine"));
             forgetTheNote(f);
         },
         false},
        {"from before the note, empty", [&](SeedFixture& f) { forgetTheNote(f); }, true},
        {"new, a capture first", [](SeedFixture& f) { f.addText(QStringLiteral("captured at once")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedFixture f;
        c.prepare(f);
        // Some cases bring clips or spaces of their own, so the checks below measure growth from
        // here.
        const qsizetype clipsBefore = f.queries.allRecords().size();
        const qsizetype spacesBefore = f.queries.spaces().size();
        EXPECT_EQ(f.service().seedNow(false), c.seeds);
        // The flag is set even when the store refused to be seeded.
        EXPECT_TRUE(f.settings.value(SettingsKeys::hasSeededSampleData));
        EXPECT_EQ(f.queries.spaces().size(), spacesBefore + (c.seeds ? 1 : 0));
        // Seven is two history texts and five examples; allRecords() includes the hidden ones.
        EXPECT_EQ(f.queries.allRecords().size(), clipsBefore + (c.seeds ? 7 : 0));
        // Once seeded, never again without force; with force, again.
        EXPECT_FALSE(f.service().seedNow(false));
        // With the flag gone, the store has to turn down the next attempt by itself.
        f.settings.remove(SettingsKeys::hasSeededSampleData);  // the settings start anew
        EXPECT_FALSE(f.service().seedNow(false));
        EXPECT_EQ(f.queries.spaces().size(), spacesBefore + (c.seeds ? 1 : 0));
        EXPECT_TRUE(f.service().seedNow(true));
        // The forced run adds one space: two where the first run seeded, otherwise one.
        EXPECT_EQ(f.queries.spaces().size(), spacesBefore + (c.seeds ? 2 : 1));
    }
}

TEST(StoreSeedData, TerminalSampleReadsAsPlainText) {
    const QString plain = SeedDataService::terminalPlainText();
    EXPECT_TRUE(plain.startsWith(QStringLiteral("Colors:\n"))) << plain.toStdString();
    EXPECT_TRUE(plain.endsWith(QStringLiteral("Terminal capabilities look good.")));
    EXPECT_TRUE(plain.contains(QStringLiteral("\u25A0 RED")));
    EXPECT_TRUE(plain.contains(QStringLiteral("\U0001F680")));
    EXPECT_TRUE(plain.contains(QStringLiteral("] 100%")));
    // A font name belongs to the RTF header and must not leak into the text.
    EXPECT_FALSE(plain.contains(QStringLiteral("Menlo")));
    // A backslash left over would mean a control word was not consumed.
    EXPECT_FALSE(plain.contains(QLatin1Char('\\')));
    EXPECT_FALSE(SeedDataService::plainTextFromRTF(QStringLiteral("plain text")));
    // The byte e9 becomes é, \par a line break, and escaped braces literal ones. The blank after a
    // control word only ends it and is dropped, so no space precedes the a or the b.
    EXPECT_EQ(SeedDataService::plainTextFromRTF(QStringLiteral("{\\rtf1 a\\'e9\\par b\\{c\\}}")),
              QStringLiteral("a\u00e9\nb{c}"));
}

// The samples are shown as copied in a browser, a text editor and a terminal
// of this desktop, named by their desktop ids: the first of each kind that is
// installed, else the one of Debian's default desktop (whose cards then show
// the generic application icon).
TEST(StoreSeedData, SamplesComeFromProgramsOfThisDesktop) {
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> installed;  // desktop id, name
        ClipRecordSource browser, textEditor, terminal;
    };
    // These three double as the fallbacks expected when no program of a kind is installed.
    const ClipRecordSource firefox{QStringLiteral("Firefox ESR"), QStringLiteral("firefox-esr")};
    const ClipRecordSource gnomeEditor{QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor")};
    const ClipRecordSource gnomeTerminal{QStringLiteral("Terminal"), QStringLiteral("org.gnome.Terminal")};
    // In the third case xterm and Mousepad are installed ahead of their GNOME counterparts and
    // still lose, so the choice follows the seeder's own ranking and not the order of
    // installation. The last case shows each kind falling back separately.
    const QList<Case> cases = {
        {"none installed", {}, firefox, gnomeEditor, gnomeTerminal},
        {"Xfce",
         {{QStringLiteral("org.xfce.mousepad"), QStringLiteral("Mousepad")},
          {QStringLiteral("xfce4-terminal"), QStringLiteral("Xfce Terminal")},
          {QStringLiteral("chromium"), QStringLiteral("Chromium")}},
         {QStringLiteral("Chromium"), QStringLiteral("chromium")},
         {QStringLiteral("Mousepad"), QStringLiteral("org.xfce.mousepad")},
         {QStringLiteral("Xfce Terminal"), QStringLiteral("xfce4-terminal")}},
        {"GNOME beside others",
         {{QStringLiteral("debian-xterm"), QStringLiteral("XTerm")},
          {QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")},
          {QStringLiteral("org.xfce.mousepad"), QStringLiteral("Mousepad")},
          {QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")},
          {QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR")}},
         firefox, gnomeEditor, gnomeTerminal},
        {"only xterm", {{QStringLiteral("debian-xterm"), QStringLiteral("XTerm")}}, firefox, gnomeEditor,
         {QStringLiteral("XTerm"), QStringLiteral("debian-xterm")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and index for each case, so programs of an earlier one cannot be found.
        InstalledPrograms programs;
        for (const auto& [id, name] : c.installed) {
            programs.install(id, name);
        }
        const QList<SeedDataService::ExampleSeedRecord> records = SeedDataService::exampleRecords(programs.index);
        // Stops here on a wrong count, since the lines below index up to 4.
        ASSERT_EQ(records.size(), 5);
        // The first two samples name the app itself as their source, whatever is installed.
        EXPECT_EQ(records[0].source, ClipRecordSource::pelu());
        EXPECT_EQ(records[1].source, ClipRecordSource::pelu());
        EXPECT_EQ(records[2].source, c.browser);
        EXPECT_TRUE(records[2].text.startsWith(QStringLiteral("https://")));
        EXPECT_EQ(records[3].source, c.textEditor);
        EXPECT_EQ(records[4].source, c.terminal);
        EXPECT_EQ(records[4].richText, SeedDataService::terminalRTF());
        // Prose reads as prose; the terminal sample shows monospaced.
        EXPECT_FALSE(MonospacedApps::contains(records[3].source.appId));
        EXPECT_TRUE(MonospacedApps::contains(records[4].source.appId));
    }
}
