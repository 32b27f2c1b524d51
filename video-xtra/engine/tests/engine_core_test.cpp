// The engine's plain arithmetic: volume scale and window extents.
#include <gtest/gtest.h>

#include <vector>

#include "volume_scale.h"
#include "window_extent.h"

namespace kx::engine {
namespace {

TEST(VolumeScale, LevelsToAttenuationTruncateTowardZeroAndClampAtBothEnds) {
  struct Case {
    int32_t level, attenuation, kept;
  } cases[] = {
      {128, -689, 128}, {1, -5541, 1},   {254, -3, 254},       {2, -4848, 2},
      {255, 0, 255},    {300, 0, 255},   {0, -10000, 0},       {-5, -10000, 0},
      {INT32_MIN, -10000, 0}, {INT32_MAX, 0, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LevelToAttenuation(c.level, 255), c.attenuation) << c.level;
    EXPECT_EQ(ClampVolumeLevel(c.level, 255), c.kept) << c.level;
  }
}

TEST(VolumeScale, AttenuationsToLevelsRound) {
  struct Case {
    int32_t attenuation, level;
  } cases[] = {{-689, 128}, {-10000, 0}, {-5541, 1}, {-3, 254}, {-1, 255}, {-2000, 35}};
  for (const Case& c : cases) EXPECT_EQ(AttenuationToLevel(c.attenuation, 255), c.level) << c.attenuation;
}

TEST(VolumeScale, EveryLevelSurvivesTheRoundTrip) {
  // A level written and read back must not drift, or "Volume" would creep at every read.
  for (int32_t level = 1; level < 255; ++level)
    EXPECT_EQ(AttenuationToLevel(LevelToAttenuation(level, 255), 255), level) << level;
}

// Script rectangles reach DirectShow as left, top, width, height: any edges give a width,
// exact where it fits and the nearest end of the range where it does not.
TEST(WindowExtent, DifferencesOfAnyEdgesWithoutOverflow) {
  struct Case {
    int32_t from, to, extent;
  } cases[] = {
      {10, 330, 320},         {330, 10, -320},          {-4, 156, 160},
      {0, 0, 0},              {INT32_MIN, INT32_MAX, INT32_MAX},
      {INT32_MAX, INT32_MIN, INT32_MIN},                {-1, INT32_MAX, INT32_MAX},
      {1, INT32_MIN, INT32_MIN},                        {0, INT32_MIN, INT32_MIN},
      {-1, INT32_MAX - 1, INT32_MAX},                   {INT32_MIN, -1, INT32_MAX},
      {INT32_MAX, 0, -INT32_MAX},                       {INT32_MIN, 0, INT32_MAX},
      {INT32_MAX, INT32_MAX, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Extent(c.from, c.to), c.extent) << c.from << " to " << c.to;
}

}  // namespace
}  // namespace kx::engine
