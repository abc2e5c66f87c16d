#pragma once

#include <QtPlugin>

#include <memory>

class SoundPlayer;

// What Qt Multimedia does for us: the audio output. It lives in a module of
// its own that is loaded the first time a sound plays (see SoundModule), so a
// process that plays nothing never maps the audio libraries.
class SoundComponents {
public:
    virtual ~SoundComponents() = default;

    // A player on the default audio output (QSoundEffect).
    virtual std::unique_ptr<SoundPlayer> createPlayer() = 0;
};

#define PeluSoundComponents_iid "com.bramblewick.pelu.SoundComponents/1"
Q_DECLARE_INTERFACE(SoundComponents, PeluSoundComponents_iid)
