#pragma once

#include "Models/ClipRecord.h"

#include <QRandomGenerator>

// The clips of the large-history benchmarks: a few dozen words each from a
// small mixed-language list; every tenth clip is a link with a title.
namespace BenchClips {

// The clip at position `index` of such a history, drawing its words from `random`.
ClipRecord textClip(QRandomGenerator& random, int index);

}  // namespace BenchClips
