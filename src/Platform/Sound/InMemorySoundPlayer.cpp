/*
 * Imitates playback with a flag and shared counters. Two play() calls without finish() between
 * them add 2 to playRequests but 1 to playCount; load() records the instance in last even when it
 * fails.
 */
#include "Platform/Sound/InMemorySoundPlayer.h"

std::atomic<int> InMemorySoundPlayer::playCount{0};
std::atomic<int> InMemorySoundPlayer::playRequests{0};
std::atomic<bool> InMemorySoundPlayer::refuseLoading{false};
InMemorySoundPlayer* InMemorySoundPlayer::last = nullptr;

bool InMemorySoundPlayer::load(const QString& source) {
    last = this;
    if (source.isEmpty() || refuseLoading) {
        return false;
    }
    source_ = source;
    return true;
}

void InMemorySoundPlayer::play() {
    ++playRequests;
    if (playing_) {
        return;
    }
    playing_ = true;
    ++playCount;
}
