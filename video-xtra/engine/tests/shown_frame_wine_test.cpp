// The frame on the stage, the position the player reads and the frame a capture takes are the
// same frame, under Wine's real DirectShow, with clips whose every frame shows its own number
// (bar_code.h): read from the screen, from the capture, and compared by number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "bar_code.h"
#include "com_doubles.h"
#include "graph_keeper.h"
#include "test_media.h"
#include "video_player.h"
#include "win32_testkit.h"

namespace kx::engine {
namespace {

struct Clip {
  const char* file;
  int32_t width, height;
  double fps;
  int lastFrame;  // the clip's last frame
};
void PrintTo(const Clip& c, std::ostream* out) { *out << c.file; }

// Frames a paused graph may need to paint the frame it holds, and the bound of every wait.
constexpr DWORD kSettleMs = 2500;

class ShownFrame : public ::testing::TestWithParam<Clip> {
protected:
  void SetUp() override {
    ASSERT_NE(stage, nullptr);
    const Clip& c = GetParam();
    player.AttachHost(stage);
    player.SetWindowRect(40, 30, 40 + c.width, 30 + c.height);
    const std::string path = MediaPath(c.file);
    lstrcpynA(player.settings.path, path.c_str(), sizeof player.settings.path);
  }
  void TearDown() override { player.Close(); }

  // The number the stage shows; -1 while it shows none.
  int Screen() {
    RECT area = testkit::ClientRectOnScreen(stage);
    area.left += player.windowRect().left;
    area.top += player.windowRect().top;
    area.right = area.left + GetParam().width;
    area.bottom = area.top + GetParam().height;
    return test::ReadBarCode(testkit::ReadScreen(area), GetParam().width, GetParam().height);
  }
  // The number a paused stage settles on: the same in two reads 150 ms apart.
  int SettledScreen() {
    int now = -1;
    testkit::PumpUntil(
        [&] {
          const int first = Screen();
          testkit::Pump(150);
          now = Screen();
          return now >= 0 && now == first;
        },
        kSettleMs);
    return now;
  }
  void Run(DWORD ms) {
    testkit::PumpUntil(
        [&] {
          player.PollEvents();
          return false;
        },
        ms);
  }
  int PositionFrame() { return int(std::lround(player.GetPosition() * GetParam().fps)); }
  // 1.5 s before the end of the clip.
  double NearTheEnd() { return (GetParam().lastFrame + 1) / GetParam().fps - 1.5; }
  int FrameOf(double seconds) { return int(std::floor(seconds * GetParam().fps + 1e-6)); }
  // After `from` (a frame number) began to play `since` (GetTickCount), the stage shows the
  // frame the clock has reached, within one; a start later than `lateMs` shows too early a
  // frame. Judged by frame numbers: on a loaded machine the renderer drops late frames and
  // still shows the one due.
  void ExpectFollowsTheClock(const char* step, int from, DWORD since, int shown, DWORD lateMs) {
    const double elapsed = (GetTickCount() - since) / 1000.0;
    const double fps = GetParam().fps;
    std::printf("shown_frame %s %s: from %d, stage %d after %.3f s\n", GetParam().file, step,
                from, shown, elapsed);
    EXPECT_GE(shown, from + int((elapsed - lateMs / 1000.0) * fps) - 1) << step;
    EXPECT_LE(shown, from + int(elapsed * fps) + 1) << step;
  }
  // The number in a capture of the stage's size; -1 without one.
  int Capture() {
    HGLOBAL block = player.CaptureFrame();
    if (!block) return -1;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(block);
    const int number = test::ReadBarCode24(static_cast<const uint8_t*>(block) + 40,
                                           header->biWidth, header->biHeight);
    GlobalFree(block);
    return number;
  }
  // At a pause: the stage, the position and a capture name one frame (the position within one
  // frame, the capture exactly), and the capture leaves the stage as it was. `captures` false:
  // the capture is only reported.
  void CheckPause(const char* step, bool captures = true) {
    SCOPED_TRACE(step);
    ASSERT_EQ(player.state(), VideoPlayer::Paused);
    const int shown = SettledScreen();
    const int position = PositionFrame();
    const int captured = Capture();
    testkit::Pump(300);
    const int after = Screen();
    std::printf("shown_frame %s %s: stage %d, position %d, capture %d, stage after %d\n",
                GetParam().file, step, shown, position, captured, after);
    ASSERT_GE(shown, 0) << "no bar code on the stage";
    EXPECT_LE(std::abs(position - shown), 1);
    if (captures) {
      EXPECT_EQ(captured, shown);
    }
    EXPECT_EQ(after, shown);
    EXPECT_LE(std::abs(PositionFrame() - shown), 1);
  }

  test::GraphKeeper factory;
  testkit::StageWindow stageWindow;
  HWND stage = stageWindow.get();
  VideoPlayer player{factory};
};

// Play, pause and resume, seek while paused and while playing: at every pause one frame.
// The first frame shows at once (within 0.3 s), seeks land on the asked frame, and a clip sought
// while playing moves on at once (within 0.1 s).
TEST_P(ShownFrame, PausesAndSeeksShowTheFrameThePositionReadsAndTheCaptureTakes) {
  player.Open(player.settings.path);
  ASSERT_EQ(player.state(), VideoPlayer::Stopped);
  const DWORD played = GetTickCount();
  player.Play();
  Run(800);
  const int playedTo = Screen();
  ExpectFollowsTheClock("played from the start", 0, played, playedTo, 300);
  player.Pause();
  CheckPause("first pause");
  testkit::Pump(1000);  // paused time is not played time
  player.Play();
  Run(900);
  player.Pause();
  CheckPause("second pause");
  player.Play();
  Run(500);
  player.Pause();
  CheckPause("third pause");

  player.SetPosition(2.5);
  CheckPause("sought paused to 2.5 s");
  EXPECT_LE(std::abs(SettledScreen() - FrameOf(2.5)), 1) << "a paused seek lands on the frame asked";
  const DWORD resumed = GetTickCount();
  player.Play();
  Run(600);
  ExpectFollowsTheClock("played on from the seek", FrameOf(2.5), resumed, Screen(), 100);
  const DWORD sought = GetTickCount();
  player.SetPosition(5.0);
  EXPECT_EQ(player.state(), VideoPlayer::Playing);
  Run(500);
  ExpectFollowsTheClock("sought playing to 5.0 s", FrameOf(5.0), sought, Screen(), 100);
  player.Pause();
  CheckPause("paused after the playing seek");
  player.Play();
  Run(300);
  player.SetPosition(1.0);
  player.Pause();
  // Near the start of a stream the frames before the target pass for up to a few tenths of a
  // second (docs/seeking.md); the player follows them to the target on its idle events.
  Run(400);
  CheckPause("sought playing to 1.0 s, paused at once");
  // Followed on idle events, the pause comes a frame late with B-frames at 29.97/s (measured:
  // 31 for 29.97 asked): within two here, against 30 to 46 frames late before.
  EXPECT_LE(std::abs(SettledScreen() - FrameOf(1.0)), 2) << "a pause right after a seek holds its target";
}

// A capture while playing pauses the graph for a moment: it gives the frame the renderer holds,
// which the stage shows around that moment, and playback goes on at speed.
TEST_P(ShownFrame, ACaptureWhilePlayingTakesTheFrameOfThatMomentAndPlaybackGoesOn) {
  player.Open(player.settings.path);
  player.Play();
  Run(1200);
  const int before = Screen();
  const int captured = Capture();
  const int after = Screen();
  EXPECT_EQ(player.state(), VideoPlayer::Playing);
  Run(700);
  const int later = Screen();
  player.Pause();
  std::printf("shown_frame %s capture while playing: stage %d, capture %d, stage %d, %d later\n",
              GetParam().file, before, captured, after, later);
  ASSERT_GE(before, 0);
  // While running, the renderer holds a frame ahead of the one on the stage: two, three under
  // load (measured); the stage shows it a moment later.
  EXPECT_GE(captured, before);
  EXPECT_LE(captured, after + 3);
  EXPECT_LE(captured, later);
  // 0.7 s played on, give or take Wine's timing under load.
  EXPECT_GE(later - after, int(0.3 * GetParam().fps));
  CheckPause("pause after the capture");
}

// A looping clip rewinds after its last frame, and the position follows the picture from the
// start. The stage is read every 20 ms or so: the last frame, shown for one frame time before the
// rewind, may fall between two reads.
TEST_P(ShownFrame, AfterALoopThePositionFollowsThePictureFromTheStart) {
  player.settings.loop = 1;
  player.Open(player.settings.path);
  player.SetPosition(NearTheEnd());
  player.Play();
  // Past the end of the clip and into the second round.
  int latest = -1;
  const bool rewound = testkit::PumpUntil(
      [&] {
        player.PollEvents();
        const int shown = Screen();
        if (shown >= 0 && shown < int(0.5 * GetParam().fps)) return true;
        latest = std::max(latest, shown);
        return false;
      },
      6000);
  ASSERT_TRUE(rewound) << "the stage never showed the start again";
  std::printf("shown_frame %s loop: last before the rewind %d of %d\n", GetParam().file, latest,
              GetParam().lastFrame);
  EXPECT_GE(latest, GetParam().lastFrame - 1);
  Run(600);
  player.Pause();
  CheckPause("paused after the loop");
}

// Without a loop the clip pauses on its last frame, which the position reads. After the end the
// renderer holds no image: the capture is the picture the player kept when the end came, the
// frame on the stage.
TEST_P(ShownFrame, AtTheEndTheStageHoldsTheFrameThePositionReads) {
  player.Open(player.settings.path);
  player.SetPosition(NearTheEnd());
  player.Play();
  ASSERT_TRUE(testkit::PumpUntil(
      [&] {
        player.PollEvents();
        return player.state() == VideoPlayer::Paused;
      },
      6000))
      << "no end of the media";
  CheckPause("paused at the end");
  EXPECT_EQ(SettledScreen(), GetParam().lastFrame);
  // As on Windows, the end reads at least the duration: a script waiting for it sees it.
  EXPECT_GE(player.GetPosition(), player.GetDuration());
  EXPECT_GE(player.GetPosition(), NearTheEnd());
}

INSTANTIATE_TEST_SUITE_P(BarCodes, ShownFrame,
                         ::testing::Values(Clip{"bars30.mpg", 352, 288, 30000.0 / 1001, 239},
                                           Clip{"bars25av.mpg", 320, 240, 25.0, 199},
                                           Clip{"bars15.avi", 320, 240, 15.0, 119},
                                           // as title authors make them
                                           Clip{"bars15bfav.mpg", 320, 240, 30000.0 / 1001, 209},
                                           Clip{"bars18bf.mpg", 320, 240, 25.0, 174},
                                           Clip{"bars60.mpg", 320, 240, 30000.0 / 1001, 209},
                                           Clip{"barspcm.avi", 320, 240, 25.0, 174}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.')) + "_" +
                                  name.substr(name.find('.') + 1);
                         });

}  // namespace
}  // namespace kx::engine
