#pragma once

class MediaComponents;
class QObject;

// Loads the media module (pelu_media.so beside the executable) the first time
// a video is probed, covered or played. Callable from any thread; a module
// that cannot be loaded is reported once and then answered with null.
class MediaModule {
public:
    static MediaComponents* components();
    static bool isLoaded();
    static const char* fileName();

    // Chooses the media backend before the application object exists: Qt's
    // FFmpeg backend, which decodes what the video metadata reader calls
    // playable (libavcodec has a decoder); QT_MEDIA_BACKEND still wins.
    static void prepareProcess();

    // Uses an object that is linked in (tests) instead of loading the module.
    // It must implement MediaComponents; it is not owned.
    static void setProvider(QObject* provider);
};
