// The engine's plain arithmetic: the timeline of the shown frame, volume scale, window extents.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "timeline.h"
#include "volume_scale.h"
#include "window_extent.h"

namespace kx::engine {
namespace {

// Stamps read from Wine's renderer beside the bar code on the stage (docs/seeking.md): a 25/s
// MPEG-1 clip whose first frame is stamped 0.54 s, a 29.97/s one at 0.533 s, an AVI from 0.
TEST(Timeline, RendererStampsNameTheFrameOnTheStage) {
  struct Case {
    const char* what;
    double first, frame, sought, stamp;
    int shownFrame;
  } cases[] = {
      {"MPEG first frame", 0.54, 0.04, 0.0, 0.54, 0},
      {"MPEG playing from the start", 0.54, 0.04, 0.0, 6.94, 160},
      {"MPEG after a seek: one frame less", 0.54, 0.04, 1.5, 0.50, 37},
      {"MPEG after a seek, later", 0.54, 0.04, 1.5, 1.50, 62},
      {"a seek to 0 keeps the first rule", 0.54, 0.04, 0.0, 0.58, 1},
      {"29.97/s after a seek", 0.533, 1.001 / 30, 2.5, 0.8026, 84},
      {"AVI from 0", 0.0, 1.0 / 15, 0.0, 2.5, 37},
      {"AVI after a seek", 0.0, 1.0 / 15, 2.5, 0.0, 37},
  };
  for (const Case& c : cases) {
    Timeline t;
    t.Open(c.first, c.frame, 7.0);
    if (c.sought > 0.0) t.Sought(c.sought);
    ASSERT_TRUE(t.HoldsFrame(c.stamp)) << c.what;
    EXPECT_EQ(std::lround(t.MediaTime(c.stamp) / c.frame - 0.01), c.shownFrame) << c.what;
    // Running the graph at a frame's stamp shows that frame: the stamp and the time agree.
    EXPECT_NEAR(t.StampOf(t.MediaTime(c.stamp)), c.stamp, 1e-9) << c.what;
  }
}

TEST(Timeline, StampsThatAreNoFrameAreTold) {
  Timeline mpeg;
  mpeg.Open(0.54, 0.04, 6.96);
  EXPECT_FALSE(mpeg.HoldsFrame(0.0));   // an offset stream's renderer without a frame
  EXPECT_FALSE(mpeg.HoldsFrame(-1.0));
  EXPECT_TRUE(mpeg.HoldsFrame(0.54));
  mpeg.Sought(5.0);
  EXPECT_FALSE(mpeg.HoldsFrame(8.0));   // past the end: the source's position
  Timeline avi;
  avi.Open(0.0, 0.04, 7.0);
  EXPECT_TRUE(avi.HoldsFrame(0.0));     // AVI's first frame is stamped 0
  EXPECT_FALSE(avi.HoldsFrame(7.2));
  EXPECT_EQ(avi.MediaTime(-0.5), 0.0);  // never before the start
}

// Measured ends. Played on to its last frame, the end reads that frame as last seen, never less
// than the duration (the splitter's duration, within a frame of the last frame's start). Left to
// stop at the duration, Wine ends an MPEG stream when the stream time reaches it: the last frame
// shown is the last stamped before (read within one of the stage); an AVI shows its last frame.
TEST(Timeline, ThePositionAtTheEnd) {
  struct Case {
    double first, frame, duration, sought;
    bool toLastFrame;
    double latest;
    int last;
  } cases[] = {
      {0.54, 0.04, 6.96, 0.0, false, -1.0, 160},          // 25/s, 175 frames: stage 160
      {0.533, 1.001 / 30, 7.941, 6.5, false, -1.0, 222},  // 29.97/s, 240 frames, sought: stage 222
      {0.54, 0.04, 7.96, 6.5, false, -1.0, 186},          // 25/s with sound, 200 frames: stage 186
      {0.0, 1.0 / 15, 8.0, 6.5, false, -1.0, 119},        // AVI, 120 frames: its last
      // Played on: bars30 (240 frames, duration 7.941), bars60 (210, 6.940), bars25av (200, 7.983)
      {0.533, 1.001 / 30, 7.941, 6.5, true, 239 * 1.001 / 30, 239},
      {0.533, 1.001 / 30, 6.940, 5.0, true, 209 * 1.001 / 30, 209},
      {0.533, 1.001 / 30, 6.940, 5.0, true, 208 * 1.001 / 30, 208},  // the last fell between reads
      {0.54, 0.04, 7.983, 6.5, true, 199 * 0.04, 200},               // the duration, a frame on
      {0.54, 0.04, 6.96, 0.0, true, -1.0, 174},                      // none seen: the duration
      {0.0, 0.04, 7.0, 5.5, true, 6.5, 175},  // an AVI stream: the duration, its last frame's end
  };
  for (const Case& c : cases) {
    Timeline t;
    t.Open(c.first, c.frame, c.duration, c.toLastFrame);
    t.Sought(c.sought);
    EXPECT_LE(std::abs(std::lround(t.EndPosition(c.latest) / c.frame) - c.last), 1) << c.duration;
    if (c.toLastFrame) {
      EXPECT_GE(t.EndPosition(c.latest), c.duration);
    }
  }
}

// A seek starts early enough that the key frame the graph lands on is at or before the target,
// further back at each attempt, never before the start; AVI lands exactly and seeks there.
TEST(Timeline, SeeksStartBeforeTheTargetOnOffsetStreamsOnly) {
  Timeline mpeg;
  mpeg.Open(0.54, 0.04, 7.0);
  double last = 2.5;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const double from = mpeg.SeekFrom(2.5, attempt);
    EXPECT_LE(from, last) << attempt;
    EXPECT_GE(from, 0.0) << attempt;
    last = from;
  }
  EXPECT_LE(mpeg.SeekFrom(2.5, 0), 2.5 - 0.9);  // past the longest landing of a 15-18 GOP
  EXPECT_EQ(mpeg.SeekFrom(2.5, 2), 0.0);         // 4.5 s back, the last attempt: the start
  EXPECT_DOUBLE_EQ(mpeg.SeekFrom(0.3, 0), 0.04);  // before it, one frame in
  EXPECT_EQ(mpeg.SeekFrom(0.3, 2), 0.0);
  EXPECT_EQ(mpeg.SeekFrom(0.03, 0), 0.0);         // within the first frame
  EXPECT_EQ(mpeg.SeekFrom(0.0, 0), 0.0);
  Timeline avi;
  avi.Open(0.0, 0.04, 7.0);
  EXPECT_EQ(avi.SeekFrom(2.5, 0), 2.5);
  EXPECT_EQ(avi.SeekFrom(-1.0, 0), 0.0);
}

TEST(Timeline, FramesAreShownFromTheirStart) {
  Timeline t;
  t.Open(0.54, 0.04, 7.0);
  struct Case {
    double seconds, frame;
  } cases[] = {{2.5, 2.48}, {2.48, 2.48}, {62 * 0.04, 62 * 0.04}, {0.01, 0.0}, {-0.3, 0.0}};
  for (const Case& c : cases) EXPECT_NEAR(t.FrameAt(c.seconds), c.frame, 1e-9) << c.seconds;
  EXPECT_TRUE(t.SameFrame(2.5, 2.54));
  EXPECT_FALSE(t.SameFrame(2.5, 2.55));
  Timeline unknown;  // no frame time read: a frame is taken as 40 ms
  unknown.Open(0.0, 0.0, 0.0);
  EXPECT_DOUBLE_EQ(unknown.frameSeconds(), 0.04);
}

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
