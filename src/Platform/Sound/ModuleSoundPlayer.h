#pragma once

#include "Platform/Sound/SoundPlayer.h"

#include <memory>

// The platform's player, made by the sound module when the first sound plays:
// until then only the file is checked. When the module or the audio output is
// missing at that point, the player stays silent (reported once).
class ModuleSoundPlayer : public SoundPlayer {
public:
    bool load(const QString& source) override;
    void setVolume(double volume) override;
    void play() override;
    bool isPlaying() const override;

private:
    bool ensurePlayer();

    QString source_;
    double volume_ = 1.0;
    bool attempted_ = false;
    std::unique_ptr<SoundPlayer> player_;
};
