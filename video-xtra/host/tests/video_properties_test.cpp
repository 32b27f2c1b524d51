// Names and units as plain functions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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
  // The product, not a division: 31 ticks are a hair under 31/60 s, and still read 31.
  EXPECT_LT(kx::TicksToSeconds(31), 31 / 60.0);
  EXPECT_EQ(kx::SecondsToTicks(kx::TicksToSeconds(31)), 31);
  EXPECT_EQ(kx::SecondsToTicks(10.0), 600);
  EXPECT_EQ(kx::MillisecondsToSeconds(1500), 1.5);
  EXPECT_EQ(kx::FramesIn(4.0, 0.04), 100);
  EXPECT_EQ(kx::FramesIn(1.0, 0.0), 0);
  EXPECT_EQ(kx::FramesIn(-1.0, 0.04), -25);
}

// DirectShow keeps positions in 100-ns units and cuts toward zero (what Wine's
// put_CurrentPosition does): the position a set value comes back as at worst.
double ThroughTheGraph(double seconds) { return std::trunc(seconds * 1e7) / 1e7; }

// Every whole number set reads back as itself, directly and through the graph's unit; the
// frame numbers and frame rates at the frame times of common clips alike.
TEST(Units, WholeNumbersSetReadBackAsThemselves) {
  std::vector<int32_t> numbers = {INT32_MIN, INT32_MIN + 1, -1000000, INT32_MAX - 1, INT32_MAX};
  for (int32_t n = -2000; n <= 200000; ++n) numbers.push_back(n);
  int wrong = 0;
  for (int32_t n : numbers) {
    const double ticks = kx::TicksToSeconds(n), ms = kx::MillisecondsToSeconds(n);
    for (double seconds : {ticks, ThroughTheGraph(ticks)})
      if (kx::SecondsToTicks(seconds) != n && ++wrong < 10)
        ADD_FAILURE() << n << " ticks read " << kx::SecondsToTicks(seconds);
    for (double seconds : {ms, ThroughTheGraph(ms)})
      if (kx::SecondsToMilliseconds(seconds) != n && ++wrong < 10)
        ADD_FAILURE() << n << " ms read " << kx::SecondsToMilliseconds(seconds);
  }
  // 15, 25, 29.97 (exact and in whole 100 ns), 30, 24, 60, 12.5 and 8 frames a second.
  const double kFrameTimes[] = {1 / 15.0, 0.04, 1001 / 30000.0, 0.0333667, 1 / 30.0,
                                1 / 24.0, 1 / 60.0, 0.08, 0.125};
  for (double frameTime : kFrameTimes) {
    for (int32_t n = -500; n <= 200000; ++n) {
      const double position = frameTime * n;  // how "CurrentFrame" and "FrameRate" set n
      for (double seconds : {position, ThroughTheGraph(position)})
        if (kx::FramesIn(seconds, frameTime) != n && ++wrong < 10)
          ADD_FAILURE() << "frame " << n << " at " << frameTime << " s a frame read "
                        << kx::FramesIn(seconds, frameTime);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Fractions of a unit still truncate toward zero, down to a thousandth of one.
TEST(Units, TrueFractionsTruncate) {
  const struct {
    double seconds;
    int32_t ticks, ms;
  } kTimes[] = {
      {2.9999, 179, 2999},
      {(31 - 0.001) / 60, 30, 516},
      {1.4999, 89, 1499},
      {2.999, 179, 2999},
      {(1500 - 0.001) / 1000, 89, 1499},
      {-(31 - 0.001) / 60, -30, -516},
      {-1.9 / 60, -1, -31},
      {0.0005, 0, 0},
  };
  for (const auto& t : kTimes) {
    EXPECT_EQ(kx::SecondsToTicks(t.seconds), t.ticks) << t.seconds;
    EXPECT_EQ(kx::SecondsToMilliseconds(t.seconds), t.ms) << t.seconds;
  }
  const struct {
    double frames;  // the position in frames
    double frameTime;
    int32_t reads;
  } kFrames[] = {
      {29 - 0.001, 0.04, 28}, {28.5, 0.04, 28},          {0.999, 1 / 15.0, 0},
      {-24.999, 0.04, -24},   {99.999, 1001 / 30000.0, 99}, {7.9990, 0.125, 7},
  };
  for (const auto& f : kFrames)
    EXPECT_EQ(kx::FramesIn(f.frames * f.frameTime, f.frameTime), f.reads)
        << f.frames << " frames of " << f.frameTime << " s";
  const double kNan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(kx::SecondsToTicks(kNan), 0);
  EXPECT_EQ(kx::SecondsToMilliseconds(HUGE_VAL), INT32_MAX);
  EXPECT_EQ(kx::FramesIn(-HUGE_VAL, 0.04), INT32_MIN);
}

TEST(StateName, TheFourStates) {
  EXPECT_STREQ(kx::StateName(0), "Uninitialized");
  EXPECT_STREQ(kx::StateName(1), "Stopped");
  EXPECT_STREQ(kx::StateName(2), "Paused");
  EXPECT_STREQ(kx::StateName(3), "Playing");
}

}  // namespace
