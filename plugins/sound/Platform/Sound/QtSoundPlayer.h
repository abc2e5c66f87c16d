#pragma once

#include "Platform/Sound/SoundPlayer.h"

class QSoundEffect;

// The sound through QSoundEffect on the default audio output.
class QtSoundPlayer : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;

    bool load(const QString& source) override;
    void setVolume(double volume) override;
    void play() override;
    bool isPlaying() const override;

private:
    QSoundEffect* effect_ = nullptr;
};
