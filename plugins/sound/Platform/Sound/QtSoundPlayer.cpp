/*
 * Keeps at most one QSoundEffect, made by load() and absent until then, when playing does nothing.
 * A load() stopped by its first checks leaves the earlier effect in place.
 */
#include "Platform/Sound/QtSoundPlayer.h"

#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer() {
    delete effect_;
}

bool QtSoundPlayer::load(const QString& source) {
    if (!QFile::exists(source)) {
        return false;
    }
    // Without an output device QSoundEffect cannot play; say so at once
    // rather than failing at each play.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        return false;
    }
    delete effect_;
    effect_ = new QSoundEffect();
    // ":/a.wav" becomes "qrc:/a.wav"; other paths are local files.
    effect_->setSource(source.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + source)
                                                           : QUrl::fromLocalFile(source));
    // Loading may still be under way, so true means only no error yet.
    return effect_->status() != QSoundEffect::Error;
}

void QtSoundPlayer::setVolume(double volume) {
    if (effect_) {
        effect_->setVolume(float(volume));
    }
}

void QtSoundPlayer::play() {
    // A call during playback is dropped, not queued.
    if (effect_ && !effect_->isPlaying()) {
        effect_->play();
    }
}

bool QtSoundPlayer::isPlaying() const {
    return effect_ && effect_->isPlaying();
}
