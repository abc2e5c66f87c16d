#pragma once

// How the clip store removes a clip.
enum class ClipRecordDeleteMode {
    permanent,        // remove the clip
    history,          // hide it from the history; a clip in no space is removed instead
    removeFromSpace,  // the clip leaves its space
};
