#pragma once

#include "Platform/Sound/SoundPlayer.h"
#include "Storage/Settings/SettingsStore.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// The short sound that confirms a captured copy. Loads copy.wav once, follows
// the `playSound` setting while running and plays on request. Made on the main
// thread; playCopySoundEffect() may be called from any thread.
class SoundEffectService : public QObject {
    Q_OBJECT

public:
    static constexpr double volume = 0.2;

    explicit SoundEffectService(QObject* parent = nullptr);
    // With another sound file (tests); a missing file behaves like a missing resource.
    SoundEffectService(const QString& soundPath, QObject* parent = nullptr);
    ~SoundEffectService() override;

    void playCopySoundEffect();

    bool hasSound() const { return copySound_ != nullptr; }
    bool playSound() const { return playSound_; }

    static QString defaultSoundPath();

private:
    void setupDefaultsObserver();

    std::unique_ptr<SoundPlayer> copySound_;
    std::optional<SettingsObservation> defaultsObserver_;
    std::atomic<bool> playSound_{true};
};
