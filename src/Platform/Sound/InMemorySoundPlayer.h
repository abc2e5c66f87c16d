#pragma once

#include "Platform/Sound/SoundPlayer.h"

#include <atomic>

// Counts what it is asked to play. Loading succeeds unless the source is
// empty or refused with refuseLoading(); a started sound "plays" until
// finish() is called.
class InMemorySoundPlayer : public SoundPlayer {
public:
    bool load(const QString& source) override;
    void setVolume(double volume) override { volume_ = volume; }
    void play() override;
    bool isPlaying() const override { return playing_; }

    void finish() { playing_ = false; }
    double volume() const { return volume_; }
    QString source() const { return source_; }

    // Shared across instances, so tests see the player a service made.
    static std::atomic<int> playCount;   // sounds started
    static std::atomic<int> playRequests;
    static std::atomic<bool> refuseLoading;
    static InMemorySoundPlayer* last;

private:
    QString source_;
    double volume_ = 1.0;
    bool playing_ = false;
};
