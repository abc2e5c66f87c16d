#pragma once

class QObject;
class SoundComponents;

// Loads the sound module (pelu_sound.so beside the executable) the first time
// a sound plays. A module that cannot be loaded is reported once and then
// answered with null.
class SoundModule {
public:
    static SoundComponents* components();
    static bool isLoaded();
    static const char* fileName();

    // Uses an object that is linked in (tests) instead of loading the module.
    // It must implement SoundComponents; it is not owned.
    static void setProvider(QObject* provider);
};
