/*
 * Postpones making the real player until play() needs it. load() checks only that the file exists
 * and discards the earlier player, while a volume set in the meantime is kept and applied once the
 * player is made.
 */
#include "Platform/Sound/ModuleSoundPlayer.h"

#include "Platform/Sound/SoundComponents.h"
#include "Platform/Sound/SoundModule.h"
#include "Base/Logging.h"

#include <QFile>

PELU_LOGGING_CATEGORY(lcModuleSound, "sound-player")

bool ModuleSoundPlayer::load(const QString& source) {
    if (!QFile::exists(source)) {
        return false;
    }
    source_ = source;
    attempted_ = false;
    player_.reset();
    return true;
}

void ModuleSoundPlayer::setVolume(double volume) {
    volume_ = volume;
    if (player_) {
        player_->setVolume(volume);
    }
}

// Tries once per successful load(): attempted_ is set before anything can fail, so a failure is
// not repeated or logged again at each play(). player_ is assigned only after loading succeeded.
bool ModuleSoundPlayer::ensurePlayer() {
    if (attempted_ || source_.isEmpty()) {
        return player_ != nullptr;
    }
    attempted_ = true;
    SoundComponents* components = SoundModule::components();
    if (!components) {
        return false;  // the loader has said why
    }
    std::unique_ptr<SoundPlayer> player = components->createPlayer();
    if (!player || !player->load(source_)) {
        qCWarning(lcModuleSound).noquote() << QStringLiteral("⚠️ %1 cannot be played (no audio output?)").arg(source_);
        return false;
    }
    player->setVolume(volume_);
    player_ = std::move(player);
    return true;
}

void ModuleSoundPlayer::play() {
    if (ensurePlayer()) {
        player_->play();
    }
}

bool ModuleSoundPlayer::isPlaying() const { return player_ && player_->isPlaying(); }
