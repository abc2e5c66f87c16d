/*
 * These tests drive the screen colour picker from start to stored record without touching a real
 * screen, clipboard or store on disk. A pick starts on the service, the in-memory sampler then
 * delivers a colour or a cancel, and the service writes the text, plays the sound, counts the
 * copy, gives the focus back and saves a clip. The save is reported later through the colorSaved
 * signal, so tests must wait for it before reading records. Most tests share PickerFixture, whose
 * hooks record the calls; the last one uses the application's own wiring and has to restore
 * process-wide objects.
 */
#include "ColorTestSupport.h"

#include "Platform/Clipboard/InMemoryClipboard.h"
#include "Platform/ScreenCapture/InMemoryScreenColorSampler.h"
#include "Platform/Sound/InMemorySoundPlayer.h"
#include "Platform/Workspace/InMemoryWorkspace.h"
#include "Services/ColorSamplerService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Storage/Clips/ModelContainer.h"
#include "Services/Capture/SoundEffectService.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/ClipboardData/ClipboardMarker.h"
#include "support/Reads.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The picker over an in-memory store, workspace and sampler, with recording hooks
// for the clipboard, the sound and the usage events.
struct PickerFixture {
    // The hooks capture `this`, so a fixture must stay where it was constructed; tests keep it as
    // a plain local variable.
    PickerFixture()
    {
        ColorSamplerService::Dependencies deps;
        deps.sampler = sampler;
        deps.clipStore = clips;
        deps.workspace = &workspace;
        deps.settings = &settings;
        // The answer is read at the time of the call, which lets a test turn the clipboard into a
        // refusing one after the service has been built.
        deps.writeText = [this](const QString &text) {
            clipboardWrites << text;
            return clipboardAccepts;
        };
        deps.playCopySound = [this] { ++sounds; };
        deps.recordCopy = [this](const ClipRecordSource &source, ClipRecordType type, std::optional<QUuid> id) {
            copies.append({source, type, id});
        };
        service = std::make_unique<ColorSamplerService>(deps);
        // The spy is attached before any pick starts, so no save signal can be missed.
        saved = std::make_unique<QSignalSpy>(service.get(), &ColorSamplerService::colorSaved);
        // This is the application the service should hand the focus back to after a pick or a
        // cancel.
        workspace.setFrontmostApplication(editor);
    }

    // Waits for the store task of the last pick.
    std::optional<QUuid> waitForSave()
    {
        // QSignalSpy::wait returns only on a new emission. If the save has already been reported,
        // waiting again would run into the five-second limit, so the recorded signals are looked
        // at first.
        if (saved->isEmpty()) {
            EXPECT_TRUE(saved->wait(5000));
        }
        // Taking the signal out of the spy makes the next call wait for the next pick. An empty
        // result means either that no signal arrived in time or that the signal itself carried no
        // id.
        return saved->isEmpty() ? std::nullopt : saved->takeFirst().first().value<std::optional<QUuid>>();
    }

    // The arguments of one recordCopy call, kept so that tests can compare them with the stored
    // record.
    struct Copy {
        ClipRecordSource source;
        ClipRecordType type;
        std::optional<QUuid> id;
    };

    // Declared before the settings because their initializer builds the file path from it, and
    // removed after them for the same reason. Each fixture therefore starts from default settings.
    QTemporaryDir folder;
    SettingsStore settings{folder.filePath(QStringLiteral("settings.json"))};
    std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    std::shared_ptr<ClipRecordStorageService> clips = ClipRecordStorageService::create(container);
    // Reads through the same container that the storage service writes to, so it sees the clips
    // saved by a pick.
    ClipRecordQueries queries{container};
    std::shared_ptr<InMemoryScreenColorSampler> sampler = std::make_shared<InMemoryScreenColorSampler>();
    InMemoryWorkspace workspace;
    RunningApplication editor{QStringLiteral("Editor"), QStringLiteral("org.example.editor"), 4242, 77};
    // Comes after the settings and the workspace, whose addresses it was given, so that it is
    // destroyed before them.
    std::unique_ptr<ColorSamplerService> service;
    std::unique_ptr<QSignalSpy> saved;
    QStringList clipboardWrites;
    bool clipboardAccepts = true;
    int sounds = 0;
    QList<Copy> copies;
};

// The full successful path. The clipboard, the sound and the sampling flag are checked directly
// after the pick, since they do not wait for the store; the record needs waitForSave first.
TEST(ColorSampler, PickWritesSoundsStoresAndCounts)
{
    PickerFixture f;
    f.service->pickColorFromScreen();
    EXPECT_TRUE(f.service->isSampling());
    f.sampler->pick(QColor(51, 102, 153));
    EXPECT_FALSE(f.service->isSampling());
    // The settings are untouched, so the default hex format applies: 51, 102 and 153 are 0x33,
    // 0x66 and 0x99.
    EXPECT_EQ(f.clipboardWrites, QStringList{QStringLiteral("#336699")});
    EXPECT_EQ(f.sounds, 1);

    const auto id = f.waitForSave();
    ASSERT_TRUE(id.has_value());
    const auto record = f.queries.record(*id);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->type, ClipRecordType::color);
    EXPECT_EQ(record->text, QStringLiteral("#336699"));
    // Whatever notation the text uses, the colour field holds the rgba form.
    EXPECT_EQ(record->color, QStringLiteral("rgba(51, 102, 153, 1)"));
    EXPECT_EQ(record->colorFormat, ColorFormat::hex);
    // The clip names the picker's own application as its source, not the editor that was in front
    // when the pick began.
    EXPECT_EQ(record->sourceApp, QStringLiteral("Pelu"));
    EXPECT_EQ(record->sourceAppId, ClipRecordSource::pelu().appId);

    ASSERT_EQ(f.copies.size(), 1);
    EXPECT_EQ(f.copies[0].source, ClipRecordSource::pelu());
    EXPECT_EQ(f.copies[0].type, ClipRecordType::color);
    // The usage event must point at the very record that colorSaved reported.
    EXPECT_EQ(f.copies[0].id, id);

    // The application in front at the start gets the focus back.
    EXPECT_EQ(f.workspace.activations(), QList<RunningApplication>{f.editor});
}

TEST(ColorSampler, OutputFormatSetting)
{
    PickerFixture f;
    // Set after the service was constructed, so this also shows that the format is not fixed at
    // construction.
    f.settings.setValue(SettingsKeys::screenColorOutputFormat, ColorFormat::oklch);
    f.service->pickColorFromScreen();
    f.sampler->pick(QColor(255, 0, 0));
    EXPECT_EQ(f.clipboardWrites, QStringList{QStringLiteral("oklch(62.8% 0.2577 29.23)")});
    const ClipRecord record = pelutest::storedRecord(f.queries, pelutest::readOrFail(f.waitForSave(), QStringLiteral("saved colour")));
    EXPECT_EQ(record.text, QStringLiteral("oklch(62.8% 0.2577 29.23)"));
    // The output format affects the text and colorFormat, while the normalized colour stays the
    // same as for a hex pick.
    EXPECT_EQ(record.color, QStringLiteral("rgba(255, 0, 0, 1)"));
    EXPECT_EQ(record.colorFormat, ColorFormat::oklch);
}

// While a pick is open, another start must not show a second sampler. The cancel ends that state,
// so the third start counts as the second showing.
TEST(ColorSampler, SecondStartWhilePickingIsIgnored)
{
    PickerFixture f;
    f.service->pickColorFromScreen();
    f.service->pickColorFromScreen();
    EXPECT_EQ(f.sampler->showCount(), 1);
    f.sampler->cancel();
    f.service->pickColorFromScreen();
    EXPECT_EQ(f.sampler->showCount(), 2);
}

// A cancel leaves no trace apart from the focus, which still goes back to the application that had
// it.
TEST(ColorSampler, CancelWritesAndStoresNothing)
{
    PickerFixture f;
    f.service->pickColorFromScreen();
    f.sampler->cancel();
    EXPECT_FALSE(f.service->isSampling());
    // Gives queued work a chance to run, so that the empty results below are not merely the result
    // of looking too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.clipboardWrites.isEmpty());
    EXPECT_EQ(f.sounds, 0);
    EXPECT_TRUE(f.copies.isEmpty());
    EXPECT_EQ(f.saved->count(), 0);
    EXPECT_TRUE(f.queries.history().isEmpty());
    EXPECT_EQ(f.workspace.activations(), QList<RunningApplication>{f.editor});
}

// Saving does not depend on the clipboard, but the sound and the usage event do: both stand for a
// copy that really took place.
TEST(ColorSampler, RefusedClipboardStillKeepsTheClipButNoSoundOrCopy)
{
    PickerFixture f;
    // Takes effect although the service already exists, because the hook reads the flag on each
    // write.
    f.clipboardAccepts = false;
    f.service->pickColorFromScreen();
    f.sampler->pick(QColor(0, 0, 0));
    const auto id = f.waitForSave();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(pelutest::storedRecord(f.queries, *id).text, QStringLiteral("#000000"));
    EXPECT_EQ(f.sounds, 0);
    EXPECT_TRUE(f.copies.isEmpty());
}

TEST(ColorSampler, InvalidColourIsDropped)
{
    PickerFixture f;
    f.service->pickColorFromScreen();
    // A default-constructed QColor is invalid. It must end the sampling state like any other
    // answer, or later picks would be ignored.
    f.sampler->pick(QColor());
    EXPECT_FALSE(f.service->isSampling());
    EXPECT_TRUE(f.clipboardWrites.isEmpty());
    EXPECT_EQ(f.sounds, 0);
}

// Two situations in which activating an application would be pointless: nothing was in front at
// the start, or the application itself was.
TEST(ColorSampler, NoHandBackToItselfOrNobody)
{
    {
        PickerFixture f;
        f.workspace.setFrontmostApplication(std::nullopt);
        f.service->pickColorFromScreen();
        f.sampler->cancel();
        EXPECT_TRUE(f.workspace.activations().isEmpty());
    }
    {
        PickerFixture f;
        // Carries the process id of the running test, which marks it as this very application and
        // not as another instance.
        RunningApplication self{QStringLiteral("Pelu"), QStringLiteral("pelu"), QCoreApplication::applicationPid(), 5};
        f.workspace.setFrontmostApplication(self);
        f.service->pickColorFromScreen();
        f.sampler->pick(QColor(1, 2, 3));
        EXPECT_TRUE(f.workspace.activations().isEmpty());
        // The pick has started a save; waiting for its report keeps the store task from still
        // running when the fixture goes away.
        f.waitForSave();
    }
}

TEST(ColorSampler, PayloadForms)
{
    // An opaque colour in rgb format omits the alpha, while the normalized form writes it out as
    // 1.
    const auto grey = ColorSamplerService::makeColorPayload(QColor(128, 128, 128), ColorFormat::rgb);
    ASSERT_TRUE(grey.has_value());
    EXPECT_EQ(grey->text, QStringLiteral("rgb(128, 128, 128)"));
    EXPECT_EQ(grey->rgba, QStringLiteral("rgba(128, 128, 128, 1)"));
    // An alpha byte of 128 is 128/255 = 0.50196, shown as 50.2% in the hsl text and as 0.502 in
    // the rgba text.
    const auto translucent = ColorSamplerService::makeColorPayload(QColor(255, 0, 0, 128), ColorFormat::hsl);
    EXPECT_EQ(translucent->text, QStringLiteral("hsl(0 100% 50% / 50.2%)"));
    EXPECT_EQ(translucent->rgba, QStringLiteral("rgba(255, 0, 0, 0.502)"));
    // An invalid colour gives no payload at all, which is a different answer from black.
    EXPECT_EQ(ColorSamplerService::makeColorPayload(QColor(), ColorFormat::hex), std::nullopt);
    // Other colour models are converted to sRGB first.
    EXPECT_EQ(ColorSamplerService::makeColorPayload(QColor::fromHsv(0, 255, 255), ColorFormat::hex)->text,
              QStringLiteral("#FF0000"));
}

// The application wiring: the clipboard gets the text and our marker; the copy
// sound follows the playSound setting and is silent when the clipboard refused.
TEST(ColorSampler, ApplicationWiringWritesTheMarkerAndFollowsPlaySound)
{
    // The factory has to be in place before the SoundEffectService below is created; hasSound then
    // confirms that it has a player.
    SoundPlayer::setFactory([]() -> std::unique_ptr<SoundPlayer> { return std::make_unique<InMemorySoundPlayer>(); });
    // The counter is static and so shared by all players in the process; starting from zero makes
    // the counts below independent of earlier tests.
    InMemorySoundPlayer::playCount = 0;
    InMemoryClipboard clipboard;
    // From here on the whole process uses this local object as its clipboard, so it must be
    // detached again before the test returns.
    Clipboard::setGeneral(&clipboard);
    SettingsStore::shared().setValue(SettingsKeys::playSound, true);
    SettingsStore::shared().setValue(SettingsKeys::screenColorOutputFormat, ColorFormat::rgb);

    auto container = ModelContainer::inMemory();
    auto clips = ClipRecordStorageService::create(container);
    auto usage = UsageStatsStorageService::create(container);
    SoundEffectService sound;
    ASSERT_TRUE(sound.hasSound());
    auto deps = ColorSamplerService::applicationDependencies(clips, usage, &sound);
    auto sampler = std::make_shared<InMemoryScreenColorSampler>();
    // Replaces the sampler of the application's dependencies, as the workspace is replaced below,
    // so that the test can answer the pick itself and no real window is activated.
    deps.sampler = sampler;
    InMemoryWorkspace workspace;
    deps.workspace = &workspace;
    ColorSamplerService service(deps);
    QSignalSpy saved(&service, &ColorSamplerService::colorSaved);

    // Makes one complete pick and waits for its save. Clearing the spy afterwards is essential:
    // otherwise the next call would find the old signal and return without waiting.
    auto pick = [&](const QColor &color) {
        service.pickColorFromScreen();
        sampler->pick(color);
        if (saved.isEmpty()) {
            EXPECT_TRUE(saved.wait(5000));
        }
        saved.clear();
    };

    pick(QColor(255, 0, 0));
    EXPECT_EQ(clipboard.data(QStringLiteral("text/plain")), QByteArray("rgb(255, 0, 0)"));
    EXPECT_TRUE(ClipboardMarker::hasMarker(clipboard));
    EXPECT_EQ(InMemorySoundPlayer::playCount, 1);

    SettingsStore::shared().setValue(SettingsKeys::playSound, false);
    // The sound service takes over a changed setting with a delay. Picking before it has done so
    // would still play the sound and make the count unpredictable.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sound.playSound(); }, 2000));
    pick(QColor(0, 255, 0));
    EXPECT_EQ(clipboard.data(QStringLiteral("text/plain")), QByteArray("rgb(0, 255, 0)"));
    // The text is written as before and the count stays at 1, so the setting silences the sound
    // without affecting the copy.
    EXPECT_EQ(InMemorySoundPlayer::playCount, 1);

    SettingsStore::shared().setValue(SettingsKeys::playSound, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sound.playSound(); }, 2000));
    clipboard.setRefusesWrites(true);
    // The setting allows the sound again, so the unchanged count can be traced to the refused
    // write alone.
    pick(QColor(0, 0, 255));
    EXPECT_EQ(InMemorySoundPlayer::playCount, 1);

    // The clipboard object ends with this function, and the settings are shared by the process.
    // Without these steps later tests would meet a dangling pointer, the silent player or a
    // changed output format.
    Clipboard::setGeneral(nullptr);
    SoundPlayer::setFactory(nullptr);
    SettingsStore::shared().remove(SettingsKeys::playSound);
    SettingsStore::shared().remove(SettingsKeys::screenColorOutputFormat);
    usage->recordWindowOpen().waitForFinished();
}

} // namespace
