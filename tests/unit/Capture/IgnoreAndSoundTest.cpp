/*
 * Covers the list of applications whose clips are ignored and the sound played on a copy. The
 * ignore tests change the list through the service and check it again in the settings store or in
 * a second service, which is how it survives a restart. The sound tests replace the real player
 * with InMemorySoundPlayer, whose counters, last player and refuseLoading switch are static and so
 * shared by the players of a test. The last test goes one level down and swaps the provider of the
 * sound module to see when a player is really created.
 */
#include "Platform/Sound/InMemorySoundPlayer.h"
#include "Platform/Sound/ModuleSoundPlayer.h"
#include "Platform/Sound/SoundComponents.h"
#include "Platform/Sound/SoundModule.h"
#include "Services/Capture/IgnoreAppsService.h"
#include "Services/Capture/SoundEffectService.h"
#include "support/TestEnvironment.h"
#include "unit/Capture/CaptureTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(CaptureIgnoreApps, DefaultsMatchExactlyAndAbsentIdentifiersNever) {
    CaptureFixture f;
    IgnoreAppsService service;
    EXPECT_TRUE(service.shouldIgnoreApp(QStringLiteral("org.keepassxc.KeePassXC")));
    // Differs from the default entry in letter case only, so the comparison must not fold case.
    EXPECT_FALSE(service.shouldIgnoreApp(QStringLiteral("org.keepassxc.keepassxc")));
    EXPECT_FALSE(service.shouldIgnoreApp(std::nullopt));
    EXPECT_FALSE(service.shouldIgnoreApp(QString()));
}

TEST(CaptureIgnoreApps, AddSortsByNameAndKeepsAnExistingEntryUntouched) {
    CaptureFixture f;
    IgnoreAppsService service;
    // Walks a copy, because removeIgnoreApp changes the list that the service holds.
    for (const IgnoreApp& app : QList<IgnoreApp>(service.ignoreApps())) {
        service.removeIgnoreApp(app);
    }
    service.addIgnoreApp(QStringLiteral("z.id"), QStringLiteral("zeta"));
    service.addIgnoreApp(QStringLiteral("a.id"), QStringLiteral("Alpha"));
    service.addIgnoreApp(QStringLiteral("b.id"), QStringLiteral("alpha"));
    service.addIgnoreApp(QStringLiteral("z.id"), QStringLiteral("Renamed"));
    // zeta was added first and ends last, so the order comes from the names and not from the
    // calls. The second add of z.id changes neither its name nor its place.
    const QList<IgnoreApp> expected = {{QStringLiteral("a.id"), QStringLiteral("Alpha")},
                                       {QStringLiteral("b.id"), QStringLiteral("alpha")},
                                       {QStringLiteral("z.id"), QStringLiteral("zeta")}};
    EXPECT_EQ(service.ignoreApps(), expected);
    EXPECT_EQ(SettingsStore::shared().value(SettingsKeys::ignoreApps), expected);
}

TEST(CaptureIgnoreApps, RemoveMatchesByIdentifierAndAnEmptiedListStaysEmpty) {
    CaptureFixture f;
    {
        IgnoreAppsService service;
        QSignalSpy changed(&service, &IgnoreAppsService::ignoreAppsChanged);
        // The name differs from the listed one, yet the entry goes, since only the identifier is
        // compared. The next call finds nothing and must not signal, which leaves the count at 1.
        service.removeIgnoreApp({QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("Other name")});
        service.removeIgnoreApp({QStringLiteral("not.listed"), QStringLiteral("Nobody")});
        EXPECT_EQ(changed.count(), 1);
        for (const IgnoreApp& app : QList<IgnoreApp>(service.ignoreApps())) {
            service.removeIgnoreApp({app.appId, QString()});
        }
        EXPECT_TRUE(service.ignoreApps().isEmpty());
    }
    // Reads the settings that the first service left behind. A stored empty list must be told
    // apart from no stored list, or the defaults would come back at each start.
    IgnoreAppsService restarted;
    EXPECT_TRUE(restarted.ignoreApps().isEmpty());
}

TEST(CaptureSound, FollowsTheSettingWhileRunningAndNeverRestartsAPlayingSound) {
    CaptureFixture f;
    // Set before the service is built, so that it starts with the sound off.
    SettingsStore::shared().setValue(SettingsKeys::playSound, false);
    SoundEffectService sound;
    ASSERT_TRUE(sound.hasSound());
    ASSERT_NE(InMemorySoundPlayer::last, nullptr);
    EXPECT_DOUBLE_EQ(InMemorySoundPlayer::last->volume(), 0.2);
    sound.playCopySoundEffect();
    EXPECT_EQ(InMemorySoundPlayer::playRequests, 0);

    SettingsStore::shared().setValue(SettingsKeys::playSound, true);
    // Waits until the service itself reports the new setting; a play requested before that could
    // still be dropped under the old one.
    ASSERT_TRUE(pelutest::waitUntil([&] { return sound.playSound(); }));
    sound.playCopySoundEffect();
    sound.playCopySoundEffect();  // still playing: plays on
    // playRequests counts the calls that reach the player, playCount the times the sound starts.
    // The second call arrives while the first sound is still playing: two requests, one start.
    EXPECT_EQ(InMemorySoundPlayer::playRequests, 2);
    EXPECT_EQ(InMemorySoundPlayer::playCount, 1);
    InMemorySoundPlayer::last->finish();
    sound.playCopySoundEffect();
    EXPECT_EQ(InMemorySoundPlayer::playCount, 2);

    SettingsStore::shared().setValue(SettingsKeys::playSound, false);
    ASSERT_TRUE(pelutest::waitUntil([&] { return !sound.playSound(); }));
    // Ends the sound first, so that the unchanged count below is due to the setting and not to a
    // sound still playing.
    InMemorySoundPlayer::last->finish();
    sound.playCopySoundEffect();
    EXPECT_EQ(InMemorySoundPlayer::playCount, 2);
}

TEST(CaptureSound, RequestsFromAnotherThreadPlayOnTheMainThread) {
    CaptureFixture f;
    SoundEffectService sound;
    // The thread has ended before the wait begins, so the request must not depend on it any more;
    // waitUntil gives the main thread time to carry it out.
    std::thread([&] { sound.playCopySoundEffect(); }).join();
    EXPECT_TRUE(pelutest::waitUntil([&] { return InMemorySoundPlayer::playCount == 1; }));
}

TEST(CaptureSound, MissingOrUnloadableSoundStaysSilentWhateverTheSetting) {
    CaptureFixture f;
    SoundEffectService missing(QStringLiteral(":/sounds/none.wav"));
    EXPECT_FALSE(missing.hasSound());
    missing.playCopySoundEffect();
    // Switched on only after the first service, which therefore fails on its path alone, while the
    // second has a good path and fails in the player.
    InMemorySoundPlayer::refuseLoading = true;  // e.g. no audio output device
    SoundEffectService unloadable;
    EXPECT_FALSE(unloadable.hasSound());
    unloadable.playCopySoundEffect();
    EXPECT_EQ(InMemorySoundPlayer::playRequests, 0);
}

TEST(CaptureSound, TheBundledSoundIsAShortWave) {
    QFile file(SoundEffectService::defaultSoundPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(12);
    EXPECT_TRUE(header.startsWith("RIFF"));
    // A RIFF file starts with four bytes of "RIFF" and four of size, so the form type is at bytes
    // 8 to 11. That is why 12 bytes are read.
    EXPECT_EQ(header.mid(8, 4), "WAVE");
    EXPECT_LT(file.size(), 64 * 1024);
}

namespace {
// Stands for the sound module: counts the players it is asked for.
class CountingSoundProvider : public QObject, public SoundComponents {
    Q_OBJECT
    Q_INTERFACES(SoundComponents)
public:
    std::unique_ptr<SoundPlayer> createPlayer() override {
        ++made;
        return std::make_unique<InMemorySoundPlayer>();
    }
    int made = 0;
};
}  // namespace

// The audio libraries are loaded when the first sound plays, not when the
// sound is prepared; without them (or without an output) it stays silent.
TEST(CaptureSound, TheAudioModuleIsAskedForAtTheFirstPlayOnly) {
    CaptureFixture f;
    // Kept so that the last line can put it back. The cast goes sideways from the interface to the
    // QObject that setProvider takes.
    QObject* installed = dynamic_cast<QObject*>(SoundModule::components());
    CountingSoundProvider provider;
    SoundModule::setProvider(&provider);
    InMemorySoundPlayer::refuseLoading = false;
    {
        ModuleSoundPlayer player;
        // A missing file is noticed without the module: made is still 0 after this call and the
        // good load that follows.
        EXPECT_FALSE(player.load(QStringLiteral(":/sounds/none.wav")));
        ASSERT_TRUE(player.load(SoundEffectService::defaultSoundPath()));
        player.setVolume(0.3);
        EXPECT_EQ(provider.made, 0);
        EXPECT_FALSE(player.isPlaying());
        player.play();
        player.play();
        EXPECT_EQ(provider.made, 1);
        ASSERT_NE(InMemorySoundPlayer::last, nullptr);
        EXPECT_EQ(InMemorySoundPlayer::last->source(), SoundEffectService::defaultSoundPath());
        // The volume was set before a real player existed, so ModuleSoundPlayer has to remember it
        // and pass it on when it creates one.
        EXPECT_DOUBLE_EQ(InMemorySoundPlayer::last->volume(), 0.3);
        EXPECT_TRUE(player.isPlaying());
    }
    {
        InMemorySoundPlayer::refuseLoading = true;  // no audio output
        ModuleSoundPlayer player;
        ASSERT_TRUE(player.load(SoundEffectService::defaultSoundPath()));
        player.play();
        player.play();
        // One player from the block above and one from here. The second play() after the refusal
        // does not ask the module again.
        EXPECT_EQ(provider.made, 2);  // tried once
        EXPECT_FALSE(player.isPlaying());
        InMemorySoundPlayer::refuseLoading = false;
    }
    // A plain QObject does not implement SoundComponents, so no player can be had from it and
    // play() has to do nothing.
    QObject nothing;  // a module that could not be loaded
    SoundModule::setProvider(&nothing);
    {
        ModuleSoundPlayer player;
        ASSERT_TRUE(player.load(SoundEffectService::defaultSoundPath()));
        player.play();
        EXPECT_FALSE(player.isPlaying());
    }
    // The module must not keep pointing at provider or nothing, which are locals of this test.
    SoundModule::setProvider(installed);
}

#include "IgnoreAndSoundTest.moc"
