#pragma once

#include "Models/ClipRecordSource.h"
#include "Models/ClipRecordType.h"
#include "Models/ColorFormat.h"
#include "Platform/Workspace/RunningApplication.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class ClipRecordStorageService;
class ScreenColorSampler;
class SettingsStore;
class SoundEffectService;
class UsageStatsStorageService;
class Workspace;

// The screen colour picker. A pick writes the colour to the clipboard as one line of
// text in the notation of the setting `screenColorOutputFormat` (hex when that
// notation gives no text), tagged with our own marker, plays the copy sound and
// counts a copy when that write succeeded, and stores a colour clip in any case,
// with this application as its source. When the pick ends (picked or cancelled),
// the application that was in front when it started is brought back to the front.
// Main thread only; one pick at a time.
class ColorSamplerService : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        std::shared_ptr<ScreenColorSampler> sampler;          // required
        std::shared_ptr<ClipRecordStorageService> clipStore;  // none: nothing is stored
        Workspace *workspace = nullptr;                       // none: Workspace::shared()
        SettingsStore *settings = nullptr;                    // none: SettingsStore::shared()
        // Writes the text, followed by our clipboard marker; false when the
        // clipboard refused it.
        std::function<bool(const QString &text)> writeText;
        std::function<void()> playCopySound;
        std::function<void(const ClipRecordSource &, ClipRecordType, std::optional<QUuid>)> recordCopy;
    };

    // One picked colour: the text for the clipboard and the clip, the stored colour
    // text (rounded channels) and the notation of the text.
    struct ColorPayload {
        QString text;
        QString rgba;
        ColorFormat colorFormat = ColorFormat::hex;
        bool operator==(const ColorPayload &) const = default;
    };

    explicit ColorSamplerService(Dependencies dependencies, QObject *parent = nullptr);
    // The application's picker: the full-screen overlay sampler, the system
    // clipboard with our marker, the copy sound and the usage store.
    ColorSamplerService(std::shared_ptr<ClipRecordStorageService> clipStore,
                        std::shared_ptr<UsageStatsStorageService> usageStore, SoundEffectService *soundEffects,
                        QObject *parent = nullptr);
    ~ColorSamplerService() override;

    static Dependencies applicationDependencies(std::shared_ptr<ClipRecordStorageService> clipStore,
                                                std::shared_ptr<UsageStatsStorageService> usageStore,
                                                SoundEffectService *soundEffects);

    // Opens the sampler unless a pick is running; returns at once.
    void pickColorFromScreen();
    bool isSampling() const { return sampling; }

    static std::optional<ColorPayload> makeColorPayload(const QColor &color, ColorFormat outputFormat);

    const ClipRecordSource &source() const { return ownSource; }

Q_SIGNALS:
    // The picked colour has been stored (or the store failed: no id) and, when due,
    // the copy counted.
    void colorSaved(std::optional<QUuid> recordID);

private:
    void handlePickedColor(std::optional<QColor> color);
    void restoreFrontmostApplicationIfNeeded();

    Dependencies deps;
    ClipRecordSource ownSource;
    bool sampling = false;
    std::optional<RunningApplication> frontmostAtStart;
};
