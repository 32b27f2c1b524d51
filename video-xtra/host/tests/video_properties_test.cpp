// Names and units as plain functions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "video_properties.h"

namespace {

TEST(SameName, WholeNamesWithAsciiLettersFolded) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } kCases[] = {
      {"FileName", "filename", true}, {"FileName", "FILENAME", true},
      {"FileName", "FileName ", false}, {"FileName", "FileNam", false},
      {"", "", true},                 {"Loop", "", false},
      {"A@[", "a@[", true},           {"@", "`", false},  // neighbours of A-Z stay apart
      {"\xC9t\xE9", "\xE9T\xE9", false},  // Windows-1252 letters are not folded
      {"[", "{", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(kx::SameName(c.a, c.b), c.same) << '"' << c.a << "\" \"" << c.b << '"';
    EXPECT_EQ(kx::SameName(c.b, c.a), c.same) << '"' << c.b << "\" \"" << c.a << '"';
  }
}

TEST(TruncateToInt32, TowardZeroAndWithinRange) {
  const double kNan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value;
    int32_t truncated;
  } kCases[] = {
      {2.9999 * 60, 179}, {2.9999 * 1000, 2999}, {-1.9, -1}, {-0.5, 0}, {0.99999, 0},
      {2147483647.9, INT32_MAX}, {1e12, INT32_MAX}, {-2147483648.9, INT32_MIN},
      {-1e300, INT32_MIN}, {kNan, 0}, {HUGE_VAL, INT32_MAX},
  };
  for (const auto& c : kCases) EXPECT_EQ(kx::TruncateToInt32(c.value), c.truncated) << c.value;
}

TEST(Units, TicksAreMultipliedByOneSixtieth) {
  EXPECT_EQ(kx::kSecondsPerTick, 0.016666666666666666);
  EXPECT_EQ(kx::TicksToSeconds(120), 2.0);
  // The product, not a division: 31 ticks are a hair under 31/60 s and read back as 30.
  EXPECT_LT(kx::TicksToSeconds(31), 31 / 60.0);
  EXPECT_EQ(kx::SecondsToTicks(kx::TicksToSeconds(31)), 30);
  EXPECT_EQ(kx::SecondsToTicks(10.0), 600);
  EXPECT_EQ(kx::MillisecondsToSeconds(1500), 1.5);
  EXPECT_EQ(kx::FramesIn(4.0, 0.04), 100);
  EXPECT_EQ(kx::FramesIn(1.0, 0.0), 0);
  EXPECT_EQ(kx::FramesIn(-1.0, 0.04), -25);
}

TEST(StateName, TheFourStates) {
  EXPECT_STREQ(kx::StateName(0), "Uninitialized");
  EXPECT_STREQ(kx::StateName(1), "Stopped");
  EXPECT_STREQ(kx::StateName(2), "Paused");
  EXPECT_STREQ(kx::StateName(3), "Playing");
}

}  // namespace
