#pragma once

#include "Models/ClipRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>
#include <QString>

#include <functional>

// The clips of the benchmarks. Those of the large histories: a few dozen
// words each from a small mixed-language list; every tenth clip is a link
// with a title.
namespace BenchClips {

// The clip at position `index` of such a history, drawing its words from `random`.
ClipRecord textClip(QRandomGenerator& random, int index);

// A photo-like picture (gradients and noise, different for every seed), so
// that encoding and decoding have real work; JPEG of this quality.
QByteArray photo(int seed, int width, int height, int quality);

// Writes `count` clips, each made by `make` from its index, to a new file
// store at `path`: one a minute from `start`, created and last pasted then.
void writeStore(const QString& path, int count, const QDateTime& start, const std::function<ClipRecord(int)>& make);

}  // namespace BenchClips
