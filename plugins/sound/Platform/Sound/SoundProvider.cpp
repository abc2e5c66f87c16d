/*
 * Gives the caller ownership of a new player, nothing loaded.
 */
#include "Platform/Sound/SoundProvider.h"

#include "Platform/Sound/QtSoundPlayer.h"

std::unique_ptr<SoundPlayer> SoundProvider::createPlayer() { return std::make_unique<QtSoundPlayer>(); }
