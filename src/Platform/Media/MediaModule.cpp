/*
 * Selects Qt's FFmpeg backend through the environment; an empty variable counts as unset.
 */
#include "Platform/Media/MediaModule.h"

void MediaModule::prepareProcess() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
}
