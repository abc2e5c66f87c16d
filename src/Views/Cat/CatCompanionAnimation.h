#pragma once

namespace CatCompanionAnimation {
// Time per frame, in seconds, before an action's frames are loaded.
inline constexpr double defaultFrameDuration = 0.24;
// The shortest time the companion shows one frame, in seconds.
inline constexpr double minimumFrameDuration = 0.04;
}  // namespace CatCompanionAnimation
