/*
 * Chooses which player create() makes: the installed factory's, or a ModuleSoundPlayer when none
 * is set.
 */
#include "Platform/Sound/SoundPlayer.h"

#include "Platform/Sound/ModuleSoundPlayer.h"

#include <atomic>

namespace {
std::atomic<SoundPlayer::Factory> factory{nullptr};
}

SoundPlayer::~SoundPlayer() = default;

std::unique_ptr<SoundPlayer> SoundPlayer::create() {
    // Read once, so the pointer tested is the one called even if setFactory() runs meanwhile.
    if (const Factory f = factory.load()) {
        return f();
    }
    return std::make_unique<ModuleSoundPlayer>();
}

void SoundPlayer::setFactory(Factory f) {
    factory.store(f);
}
