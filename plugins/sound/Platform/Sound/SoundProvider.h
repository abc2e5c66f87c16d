#pragma once

#include "Platform/Sound/SoundComponents.h"

#include <QObject>

// What the sound module provides: players on the default audio output.
class SoundProvider : public QObject, public SoundComponents {
    Q_OBJECT
    Q_INTERFACES(SoundComponents)
public:
    std::unique_ptr<SoundPlayer> createPlayer() override;
};
