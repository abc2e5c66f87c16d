#pragma once

#include <QString>

#include <memory>

// Plays one short sound file. Made and used on the main thread.
class SoundPlayer {
public:
    virtual ~SoundPlayer();

    // Loads the sound (a path or a ":/" resource). False when it cannot be
    // played here: unreadable file or no audio output.
    virtual bool load(const QString& source) = 0;
    // Volume from 0.0 to 1.0.
    virtual void setVolume(double volume) = 0;
    // Starts the sound; a sound still playing plays on and is not restarted.
    virtual void play() = 0;
    virtual bool isPlaying() const = 0;

    // Makes the player of this platform (QSoundEffect, from the sound module,
    // loaded when the first sound plays); tests install a
    // factory of their own. An empty factory restores the default.
    using Factory = std::unique_ptr<SoundPlayer> (*)();
    static std::unique_ptr<SoundPlayer> create();
    static void setFactory(Factory factory);
};
