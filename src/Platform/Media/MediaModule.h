#pragma once

#include "Platform/Modules/LazyModule.h"
#include "Platform/Media/MediaComponents.h"

inline constexpr char MediaModuleFileName[] = "pelu_media.so";
inline constexpr char MediaModuleTitle[] = "Media module";

// Loads the media module (pelu_media.so beside the executable) the first time
// a video is probed, covered or played. Callable from any thread; a module
// that cannot be loaded is reported once and then answered with null.
class MediaModule : public ModuleAccess<MediaComponents, MediaModuleFileName, MediaModuleTitle> {
public:
    // Chooses the media backend before the application object exists: Qt's
    // FFmpeg backend, which decodes what the video metadata reader calls
    // playable (libavcodec has a decoder); QT_MEDIA_BACKEND still wins.
    static void prepareProcess();
};
