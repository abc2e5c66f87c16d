/*
 * Checks a settings store that keeps its values in one JSON file: defaults, the stored form of
 * each kind of value, bad content, observers, and changes from other threads or from outside. Many
 * tests write through one store and then look at the file itself or open a second store on it, so
 * that they do not just see the first one's memory. An observer gets the current value first and
 * later changes when events are handled, which is why those tests wait. Its callback runs on the
 * thread of its context object, until the token is removed.
 */
#include "Storage/Settings/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <clocale>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("settings.json")); }

    // Reads the file afresh on each call. A file that is missing or does not parse gives an empty
    // object.
    QJsonObject fileObject() const {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    void writeFile(const QJsonObject& object) const { writeBytes(QJsonDocument(object).toJson()); }

    // QSaveFile writes to a temporary file and renames it over the old one on commit, so the store
    // sees a replaced file here, not one edited in place. A failed assertion leaves just this
    // helper, not the calling test.
    void writeBytes(const QByteArray& bytes) const {
        QSaveFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ASSERT_TRUE(file.commit());
    }

    QTemporaryDir dir;
};

TEST_F(SettingsStoreTest, FreshStoreReadsEveryDefaultAndWritesNothing) {
    SettingsStore store(path());
    EXPECT_TRUE(store.value(SettingsKeys::showInMenuBar));
    EXPECT_TRUE(store.value(SettingsKeys::playSound));
    EXPECT_TRUE(store.value(SettingsKeys::saveRemoteClipboardContent));
    EXPECT_FALSE(store.value(SettingsKeys::showCatCompanion));
    EXPECT_FALSE(store.value(SettingsKeys::hasSeededSampleData));
    EXPECT_DOUBLE_EQ(store.value(SettingsKeys::mainWindowLightBackdropTintAlpha), 0.4);
    EXPECT_DOUBLE_EQ(store.value(SettingsKeys::mainWindowDarkBackdropTintAlpha), 0.12);
    EXPECT_EQ(store.value(SettingsKeys::historyRetentionDuration), HistoryRetentionDuration::oneYear);
    EXPECT_EQ(store.value(SettingsKeys::panelDockEdge), PanelDockEdge::bottom);
    EXPECT_EQ(store.value(SettingsKeys::screenColorOutputFormat), ColorFormat::hex);
    EXPECT_EQ(store.value(SettingsKeys::catCompanionVariant), CatCompanionVariant::orange);
    EXPECT_EQ(store.value(SettingsKeys::lastHistoryCleanupAt), std::nullopt);
    const QList<IgnoreApp> expected{{QStringLiteral("1password"), QStringLiteral("1Password")},
                                    {QStringLiteral("bitwarden"), QStringLiteral("Bitwarden")},
                                    {QStringLiteral("com.bitwarden.desktop"), QStringLiteral("Bitwarden")},
                                    {QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC")},
                                    {QStringLiteral("org.kde.kwalletmanager5"), QStringLiteral("KWalletManager")},
                                    {QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("Passwords and Keys")},
                                    {QStringLiteral("org.gnome.World.Secrets"), QStringLiteral("Secrets")}};
    EXPECT_EQ(store.value(SettingsKeys::ignoreApps), expected);
    // Checked after all the reads above, so reading a default must not write it to the file.
    EXPECT_FALSE(QFile::exists(path()));
    // A plain text setting has no default; an absent key gives no value.
    EXPECT_EQ(store.stringValue(SettingsKeys::appLanguage), std::nullopt);
}

TEST_F(SettingsStoreTest, StoredFormsOfEachKind) {
    SettingsStore store(path());
    store.setValue(SettingsKeys::playSound, false);
    store.setValue(SettingsKeys::mainWindowLightBackdropTintAlpha, 0.25);
    store.setValue(SettingsKeys::panelDockEdge, PanelDockEdge(PanelDockEdge::left));
    store.setValue(SettingsKeys::historyRetentionDuration, HistoryRetentionDuration(HistoryRetentionDuration::oneWeek));
    store.setValue(SettingsKeys::screenColorOutputFormat, ColorFormat::oklch);
    store.setValue(SettingsKeys::catCompanionVariant, CatCompanionVariant(CatCompanionVariant::grey));
    store.setValue(SettingsKeys::ignoreApps, QList<IgnoreApp>{{QStringLiteral("org.x"), QStringLiteral("X \"Q\"")}});
    // A leap day with milliseconds, so that a form that drops fractions of a second would be
    // noticed.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 125), Qt::UTC);
    store.setValue(SettingsKeys::lastHistoryCleanupAt, std::optional<QDateTime>(when));
    store.setStringValue(SettingsKeys::appLanguage, QStringLiteral("de"));

    // Booleans and numbers are stored as plain JSON values. A choice is stored as JSON text inside
    // a string, so panelDockEdge holds "left" including the quotes, whereas a text setting such as
    // appLanguage holds just de. This form has to stay the same for existing files to be read.
    const QJsonObject file = fileObject();
    EXPECT_EQ(file.value(QStringLiteral("playSound")), QJsonValue(false));
    EXPECT_EQ(file.value(QStringLiteral("mainWindowLightBackdropTintAlpha")), QJsonValue(0.25));
    EXPECT_EQ(file.value(QStringLiteral("panelDockEdge")).toString(), QStringLiteral("\"left\""));
    EXPECT_EQ(file.value(QStringLiteral("historyRetentionDuration")).toString(), QStringLiteral("\"oneWeek\""));
    EXPECT_EQ(file.value(QStringLiteral("screenColorOutputFormat")).toString(), QStringLiteral("\"oklch\""));
    EXPECT_EQ(file.value(QStringLiteral("catCompanionVariant")).toString(), QStringLiteral("\"grey\""));
    // Each app is one string that itself contains a JSON object. The quotes in its name are thus
    // escaped once in that inner text, and once more when the file is written.
    EXPECT_EQ(file.value(QStringLiteral("ignoreApps")).toArray(),
              QJsonArray{QStringLiteral(R"({"bundleId":"org.x","name":"X \"Q\""})")});
    EXPECT_EQ(file.value(QStringLiteral("lastHistoryCleanupAt")).toString(),
              QStringLiteral("2024-02-29T23:59:58.125Z"));
    EXPECT_EQ(file.value(QStringLiteral("appLanguage")).toString(), QStringLiteral("de"));
    // Keys never written stay out of the file.
    EXPECT_FALSE(file.contains(QStringLiteral("showInMenuBar")));

    // A second store over the same file reads the values back.
    SettingsStore reread(path());
    EXPECT_FALSE(reread.value(SettingsKeys::playSound));
    EXPECT_DOUBLE_EQ(reread.value(SettingsKeys::mainWindowLightBackdropTintAlpha), 0.25);
    EXPECT_EQ(reread.value(SettingsKeys::panelDockEdge), PanelDockEdge::left);
    EXPECT_EQ(reread.value(SettingsKeys::historyRetentionDuration), HistoryRetentionDuration::oneWeek);
    EXPECT_EQ(reread.value(SettingsKeys::screenColorOutputFormat), ColorFormat::oklch);
    EXPECT_EQ(reread.value(SettingsKeys::catCompanionVariant), CatCompanionVariant::grey);
    EXPECT_EQ(reread.value(SettingsKeys::ignoreApps),
              (QList<IgnoreApp>{{QStringLiteral("org.x"), QStringLiteral("X \"Q\"")}}));
    EXPECT_EQ(reread.value(SettingsKeys::lastHistoryCleanupAt), std::optional<QDateTime>(when));
    EXPECT_EQ(reread.stringValue(SettingsKeys::appLanguage), QStringLiteral("de"));

    // Removing a key deletes it from the file, and reading it gives the default again, here no
    // value.
    reread.remove(SettingsKeys::lastHistoryCleanupAt);
    EXPECT_EQ(reread.value(SettingsKeys::lastHistoryCleanupAt), std::nullopt);
    EXPECT_FALSE(fileObject().contains(QStringLiteral("lastHistoryCleanupAt")));
}

// Each value here has the wrong JSON type or a text that does not decode. None is converted
// leniently: the text "false" does not switch playSound off, and the number 1 does not switch
// showCatCompanion on. One bad value does not affect the others.
TEST_F(SettingsStoreTest, UnreadableValuesReadAsTheDefault) {
    writeFile(QJsonObject{
        {QStringLiteral("playSound"), QStringLiteral("false")},
        {QStringLiteral("showCatCompanion"), 1},
        {QStringLiteral("mainWindowDarkBackdropTintAlpha"), QStringLiteral("0.5")},
        {QStringLiteral("panelDockEdge"), QStringLiteral("left")},  // lacks the quotes
        {QStringLiteral("historyRetentionDuration"), QStringLiteral("\"OneDay\"")},  // wrong case
        {QStringLiteral("catCompanionVariant"), QStringLiteral("\"purple\"")},
        {QStringLiteral("screenColorOutputFormat"), QStringLiteral("\"hex")},
        {QStringLiteral("lastHistoryCleanupAt"), QStringLiteral("yesterday")},
        {QStringLiteral("ignoreApps"), QStringLiteral("[]")},
    });
    SettingsStore store(path());
    EXPECT_TRUE(store.value(SettingsKeys::playSound));
    EXPECT_FALSE(store.value(SettingsKeys::showCatCompanion));
    EXPECT_DOUBLE_EQ(store.value(SettingsKeys::mainWindowDarkBackdropTintAlpha), 0.12);
    EXPECT_EQ(store.value(SettingsKeys::panelDockEdge), PanelDockEdge::bottom);
    EXPECT_EQ(store.value(SettingsKeys::historyRetentionDuration), HistoryRetentionDuration::oneYear);
    EXPECT_EQ(store.value(SettingsKeys::catCompanionVariant), CatCompanionVariant::orange);
    EXPECT_EQ(store.value(SettingsKeys::screenColorOutputFormat), ColorFormat::hex);
    EXPECT_EQ(store.value(SettingsKeys::lastHistoryCleanupAt), std::nullopt);
    // The text "[]" is no array, so the whole value is unreadable and the default list applies,
    // not an empty one.
    EXPECT_EQ(store.value(SettingsKeys::ignoreApps), SettingsKeys::ignoreApps.defaultValue);

    // The next write replaces the bad value.
    store.setValue(SettingsKeys::panelDockEdge, PanelDockEdge(PanelDockEdge::top));
    EXPECT_EQ(fileObject().value(QStringLiteral("panelDockEdge")).toString(), QStringLiteral("\"top\""));
}

TEST_F(SettingsStoreTest, IgnoreAppsDropsOnlyTheBadElements) {
    writeFile(QJsonObject{{QStringLiteral("ignoreApps"),
                           QJsonArray{
                               QStringLiteral(R"({"bundleId":"a.one","name":"One"})"),
                               QStringLiteral(R"({"bundleId":"a.two"})"),            // no name
                               QStringLiteral(R"({"bundleId":3,"name":"Three"})"),   // wrong type
                               QStringLiteral("not json"),
                               7,
                               QStringLiteral(R"({"name":"Four","bundleId":"a.four","extra":true})"),
                           }}});
    SettingsStore store(path());
    // Two of the six elements survive, in their order. Extra members are ignored and the order of
    // members does not matter, as the last element shows. This differs from a value that is no
    // array at all, which gives the default.
    EXPECT_EQ(store.value(SettingsKeys::ignoreApps),
              (QList<IgnoreApp>{{QStringLiteral("a.one"), QStringLiteral("One")},
                                {QStringLiteral("a.four"), QStringLiteral("Four")}}));

    // An empty list is a value of its own, not the default.
    store.setValue(SettingsKeys::ignoreApps, QList<IgnoreApp>{});
    EXPECT_TRUE(SettingsStore(path()).value(SettingsKeys::ignoreApps).isEmpty());
}

TEST_F(SettingsStoreTest, AnIgnoreListWrittenBeforeKeepsItsEntries) {
    // Lists that earlier versions wrote, the old defaults among them: the
    // defaults of this version apply only while no list has been written.
    const QString oldFirst = QStringLiteral(R"({"bundleId":"com.1password.1password","name":"1Password"})");
    const QString oldSecond = QStringLiteral(R"({"bundleId":"com.apple.Passwords","name":"Passwords"})");
    const QString added = QStringLiteral(R"({"bundleId":"org.keepassxc.KeePassXC","name":"KeePassXC"})");
    // A list of old entries alone, one with an entry in between, and an empty one, which must not
    // be taken for a missing list.
    const QList<QJsonArray> written{
        QJsonArray{oldFirst, oldSecond},
        QJsonArray{oldFirst, added, oldSecond},
        QJsonArray{},
    };
    for (const QJsonArray& list : written) {
        writeFile(QJsonObject{{QStringLiteral("ignoreApps"), list}});
        QList<IgnoreApp> expected;
        for (const QJsonValue& entry : list) {
            // The result is dereferenced without a check, so all entries listed above have to be
            // valid.
            expected.append(*IgnoreApp::fromJsonText(entry.toString()));
        }
        SettingsStore store(path());
        EXPECT_EQ(store.value(SettingsKeys::ignoreApps), expected) << QJsonDocument(list).toJson().constData();
        store.setValue(SettingsKeys::playSound, false);  // another write keeps the list as it stands
        // Writing another key must carry this array over as it stands in the file, without merging
        // in defaults.
        EXPECT_EQ(fileObject().value(QStringLiteral("ignoreApps")).toArray(), list);
    }
}

TEST_F(SettingsStoreTest, DoublesAreStoredTheSameUnderAGermanLocale) {
    // With a null pointer setlocale only reports the current locale. The result is copied because
    // a later call may overwrite it.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    {
        SettingsStore store(path());
        store.setValue(SettingsKeys::mainWindowDarkBackdropTintAlpha, 0.375);
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The German locale writes a decimal comma, so output that followed the locale would contain
    // 0,375 and would not be valid JSON.
    EXPECT_TRUE(bytes.contains("0.375")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("0,375"));
    EXPECT_DOUBLE_EQ(SettingsStore(path()).value(SettingsKeys::mainWindowDarkBackdropTintAlpha), 0.375);
    // The locale belongs to the whole process and is put back for the tests that follow. The read
    // above still ran under the German one, so both directions are covered.
    std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(SettingsStoreTest, WritesReplaceTheFileAtomically) {
    SettingsStore store(path());
    store.setValue(SettingsKeys::playSound, false);
    store.setValue(SettingsKeys::showInMenuBar, false);
    // No temporary files are left beside the settings file, and it parses whole.
    const QStringList entries = QDir(dir.path()).entryList(QDir::Files);
    // The list is compared as a whole, so a leftover file beside the settings would fail the test.
    EXPECT_EQ(entries, QStringList{QStringLiteral("settings.json")});
    EXPECT_EQ(fileObject().size(), 2);
}

TEST_F(SettingsStoreTest, UnparsableFileIsKeptAsideAndReadsAsDefaults) {
    // A text that breaks off in the middle of a value, as after an interrupted write.
    writeBytes("{ \"playSound\": fal");
    SettingsStore store(path());
    EXPECT_TRUE(store.value(SettingsKeys::playSound));
    // The unreadable file is kept under a second name, so the user's settings are not lost when
    // the next write creates a new file.
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral(".corrupt")));
    store.setValue(SettingsKeys::showInMenuBar, false);
    // The store stays usable: its next write gives a file that another store can parse.
    EXPECT_FALSE(SettingsStore(path()).value(SettingsKeys::showInMenuBar));
}

TEST_F(SettingsStoreTest, ObserverGetsTheCurrentValueFirstThenEveryChange) {
    SettingsStore store(path());
    QObject context;
    QList<PanelDockEdge> seen;
    SettingsObservation token = store.observe(SettingsKeys::panelDockEdge, &context,
                                              [&](const PanelDockEdge& edge) { seen.append(edge); });
    // No event has been handled yet, so the first value must have been delivered within the
    // observe call.
    ASSERT_EQ(seen, QList<PanelDockEdge>{PanelDockEdge::bottom});

    store.setValue(SettingsKeys::panelDockEdge, PanelDockEdge(PanelDockEdge::left));
    store.setValue(SettingsKeys::panelDockEdge, PanelDockEdge(PanelDockEdge::right));
    ASSERT_TRUE(pelutest::waitUntil([&] { return seen.size() == 3; }));
    // Both changes arrive, in order; two quick writes are not merged into the last one.
    EXPECT_EQ(seen, (QList<PanelDockEdge>{PanelDockEdge::bottom, PanelDockEdge::left, PanelDockEdge::right}));

    // Writing the value already held, or another key, delivers nothing.
    store.setValue(SettingsKeys::panelDockEdge, PanelDockEdge(PanelDockEdge::right));
    store.setValue(SettingsKeys::playSound, false);
    // Gives a wrongly queued delivery the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 3);

    // After the token is released nothing more arrives.
    token.remove();
    store.setValue(SettingsKeys::panelDockEdge, PanelDockEdge(PanelDockEdge::top));
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 3);
}

TEST_F(SettingsStoreTest, EditsOfTheFileFromOutsideReachObservers) {
    SettingsStore store(path());
    // Creates the file, so that the edit below starts from real content and leaves playSound as it
    // is.
    store.setValue(SettingsKeys::playSound, true);
    QObject context;
    QList<PanelDockEdge> edges;
    QList<bool> sounds;
    auto edgeToken = store.observe(SettingsKeys::panelDockEdge, &context,
                                   [&](const PanelDockEdge& edge) { edges.append(edge); });
    auto soundToken = store.observe(SettingsKeys::playSound, &context, [&](const bool& on) { sounds.append(on); });

    QJsonObject edited = fileObject();
    edited.insert(QStringLiteral("panelDockEdge"), QStringLiteral("\"left\""));
    writeFile(edited);
    ASSERT_TRUE(pelutest::waitUntil([&] { return edges.size() == 2; }));
    EXPECT_EQ(edges.last(), PanelDockEdge::left);
    EXPECT_EQ(store.value(SettingsKeys::panelDockEdge), PanelDockEdge::left);
    // The edit did not touch this key, so its observer has still seen just the initial value.
    EXPECT_EQ(sounds, QList<bool>{true});

    // Removing the file brings back the defaults.
    QFile::remove(path());
    ASSERT_TRUE(pelutest::waitUntil([&] { return edges.size() == 3; }));
    EXPECT_EQ(edges.last(), PanelDockEdge::bottom);

    // A file edited in place (no rename) is picked up too.
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"panelDockEdge": "\"top\"", "playSound": false})");
    }
    // The edges seen are now bottom, left, bottom and top, the sounds true and false. Both
    // conditions are awaited together, since the two deliveries are separate.
    ASSERT_TRUE(pelutest::waitUntil([&] { return edges.size() == 4 && sounds.size() == 2; }));
    EXPECT_EQ(edges.last(), PanelDockEdge::top);
    EXPECT_EQ(sounds.last(), false);
}

// A value the program writes between an outside edit and the moment the
// store reads that edit (it waits for editors to settle) leaves the edit in
// the file, and the edit still reaches its observers.
TEST_F(SettingsStoreTest, AWriteRightAfterAnOutsideEditKeepsTheEdit) {
    SettingsStore store(path());
    store.setValue(SettingsKeys::playSound, true);
    QObject context;
    QList<PanelDockEdge> edges;
    auto edgeToken = store.observe(SettingsKeys::panelDockEdge, &context,
                                   [&](const PanelDockEdge& edge) { edges.append(edge); });

    QJsonObject edited = fileObject();
    edited.insert(QStringLiteral("panelDockEdge"), QStringLiteral("\"left\""));
    writeFile(edited);
    // No event is handled in between: the store has not seen the edit.
    store.setValue(SettingsKeys::playSound, false);

    // The write took in the file's current content. Had it written just what the store remembered,
    // the outside edit would be lost.
    EXPECT_EQ(fileObject().value(QStringLiteral("panelDockEdge")).toString(), QStringLiteral("\"left\""));
    EXPECT_EQ(fileObject().value(QStringLiteral("playSound")), QJsonValue(false));
    // The store itself knows the edited value as soon as the write returns; its observer gets it
    // later, hence the wait below.
    EXPECT_EQ(store.value(SettingsKeys::panelDockEdge), PanelDockEdge::left);
    ASSERT_TRUE(pelutest::waitUntil([&] { return edges.size() == 2; }));
    EXPECT_EQ(edges.last(), PanelDockEdge::left);
}

TEST_F(SettingsStoreTest, ObserverOnAnotherThreadGetsValuesThere) {
    SettingsStore store(path());
    QThread worker;
    worker.start();
    QObject context;
    context.moveToThread(&worker);
    std::atomic<int> calls{0};
    // Starts as true and is combined with each delivery, so a single one on the wrong thread
    // leaves it false.
    std::atomic<bool> onWorker{true};
    auto token = store.observe(SettingsKeys::showInMenuBar, &context, [&](const bool&) {
        // Worked out before the counter goes up, because the main thread reads it once the count
        // is reached.
        onWorker = onWorker && QThread::currentThread() == &worker;
        ++calls;
    });
    // Here the first value comes later too, since it has to cross to the worker thread.
    ASSERT_TRUE(pelutest::waitUntil([&] { return calls == 1; }));
    store.setValue(SettingsKeys::showInMenuBar, false);
    ASSERT_TRUE(pelutest::waitUntil([&] { return calls == 2; }));
    EXPECT_TRUE(onWorker);
    // Ends the observation before its thread stops; the thread must have finished before the
    // QThread object is destroyed.
    token.remove();
    worker.quit();
    worker.wait();
}

}  // namespace

namespace {

// Four threads write 25 times each to keys of their own, all in the same file. Each write has to
// include what the others have stored; one based on an outdated copy would drop another thread's
// key or set it back.
TEST_F(SettingsStoreTest, ConcurrentWritersLoseNothing) {
    SettingsStore store(path());
    QList<QThread*> writers;
    for (int w = 0; w < 4; ++w) {
        // The number is captured by value, because the loop variable changes while the threads
        // run.
        writers.append(QThread::create([&store, w] {
            for (int i = 0; i < 25; ++i) {
                store.setRawValue(QStringLiteral("writer%1").arg(w), i);
            }
        }));
        writers.last()->start();
    }
    for (QThread* writer : writers) {
        writer->wait();
        // QThread::create leaves ownership with the caller, and a thread may be deleted only after
        // it has finished.
        delete writer;
    }
    const QJsonObject file = fileObject();
    for (int w = 0; w < 4; ++w) {
        // The loop runs from 0 to 24, so 24 is the last value of each writer. The file and the
        // store's memory must agree on it.
        EXPECT_EQ(file.value(QStringLiteral("writer%1").arg(w)), QJsonValue(24));
        EXPECT_EQ(store.rawValue(QStringLiteral("writer%1").arg(w)), QJsonValue(24));
    }
}

TEST_F(SettingsStoreTest, PlainTextValuesAreObservedToo) {
    SettingsStore store(path());
    QObject context;
    QList<std::optional<QString>> seen;
    auto token = store.observeString(SettingsKeys::appLanguage, &context,
                                     [&](const std::optional<QString>& value) { seen.append(value); });
    store.setStringValue(SettingsKeys::appLanguage, QStringLiteral("ja"));
    store.setRawValue(SettingsKeys::appLanguage, 5);  // not a text: reads as absent
    ASSERT_TRUE(pelutest::waitUntil([&] { return seen.size() == 3; }));
    // No value at registration, then the text, then no value again, because the number 5 is not a
    // text. The change to an unreadable value is thus delivered as a removal.
    EXPECT_EQ(seen, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("ja"), std::nullopt}));
    EXPECT_EQ(store.stringValue(SettingsKeys::appLanguage), std::nullopt);
}

TEST_F(SettingsStoreTest, StoreMadeOnAWorkerThreadStillFollowsTheFile) {
    std::unique_ptr<SettingsStore> store;
    // The maker thread ends once the store exists. Left on that thread, the store would have no
    // event loop to tell it of changes.
    std::unique_ptr<QThread> maker(QThread::create([&] { store = std::make_unique<SettingsStore>(path()); }));
    maker->start();
    maker->wait();
    // The store belongs to the application's thread although it was built elsewhere. The test
    // stops here otherwise, as the wait below relies on it.
    ASSERT_EQ(store->thread(), QCoreApplication::instance()->thread());
    QObject context;
    QList<bool> seen;
    auto token = store->observe(SettingsKeys::showCatCompanion, &context, [&](const bool& on) { seen.append(on); });
    // There was no settings file when the store was built, so it also has to notice one that
    // appears later.
    writeFile(QJsonObject{{QStringLiteral("showCatCompanion"), true}});
    ASSERT_TRUE(pelutest::waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (QList<bool>{false, true}));
}

}  // namespace
