/*
 * Converts between linear volume levels and logarithmic attenuation, with both ends of the scale
 * handled before any logarithm is taken.
 */
#include "volume_scale.h"

#include <cmath>

namespace kx::engine {

int32_t ClampVolumeLevel(int32_t level, int32_t levelMax) {
  if (level <= 0) return 0;
  if (level >= levelMax) return levelMax;
  return level;
}

int32_t LevelToAttenuation(int32_t level, int32_t levelMax) {
  if (level <= 0) return kSilentAttenuation;
  if (level >= levelMax) return 0;
  // Level 1 of 255 gives -5541, so only level 0 reaches -10000.
  return static_cast<int32_t>(1000.0 * (std::log(static_cast<double>(level)) -
                                        std::log(static_cast<double>(levelMax))));
}

int32_t AttenuationToLevel(int32_t attenuation, int32_t levelMax) {
  // Adding 0.5 makes the cast round: -689 of 255 gives 128.03, then 128.
  return static_cast<int32_t>(levelMax * std::exp(attenuation / 1000.0) + 0.5);
}

}  // namespace kx::engine
