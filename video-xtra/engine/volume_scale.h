#pragma once
// The player's volume levels (0..levelMax, linear to the ear's taste) against DirectShow's
// attenuation in hundredths of a decibel (-10000 silent, 0 full). Plain arithmetic.
#include <cstdint>

namespace kx::engine {

inline constexpr int32_t kSilentAttenuation = -10000;

// The level SetVolume keeps for a requested one: clamped to 0..levelMax.
int32_t ClampVolumeLevel(int32_t level, int32_t levelMax);

// Attenuation for a level: -10000 at 0 or below, 0 at levelMax or above, otherwise
// 1000 * (ln level - ln levelMax) truncated toward zero (128 of 255 gives -689).
int32_t LevelToAttenuation(int32_t level, int32_t levelMax);

// Level for an attenuation below 0: levelMax * e^(attenuation / 1000), rounded
// (-689 gives 128, -10000 gives 0).
int32_t AttenuationToLevel(int32_t attenuation, int32_t levelMax);

}  // namespace kx::engine
